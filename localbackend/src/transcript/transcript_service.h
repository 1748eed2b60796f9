#pragma once

#include "core/service.h"
#include "http/http_response.h"

#include <memory>

namespace hl::localbackend {

class CaptionFetch;
struct HttpRequest;

// /transcript-service/transcript/chunked: a YouTube video's captions in the first of the requested
// languages that it has, cut into timed chunks. Body {"url", "languages", "chunk_duration",
// "max_chunk_chars", "min_chunk_chars"} (all but "url" optional); answer 200 {"success": true,
// "video_id", "original_url", "title", "author", "language", "total_duration", "chunk_count",
// "chunking_strategy", "chunks": [...]}, or {"detail": …} with 400 (no video address), 404 (no
// captions), 502/503 (the caption source failed) or 504 (it did not finish in time).
// HL_TRANSCRIPT_TIME_LIMIT_MS sets the caption source's time limit (60 s by default).
class TranscriptService : public Service
{
public:
    TranscriptService();
    ~TranscriptService() override;

    void start(Backend &backend) override;

private:
    HttpResponse transcript(const HttpRequest &request) const;

    std::unique_ptr<CaptionFetch> m_fetch;
};

} // namespace hl::localbackend
