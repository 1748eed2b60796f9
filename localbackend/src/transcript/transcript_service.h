#pragma once

#include "http/http_request.h"
#include "http/http_response.h"
#include "project_services/project_service.h"
#include "transcript/fetch_turns.h"

#include <QCoroTask>

#include <memory>

namespace hl::localbackend {

class CaptionFetch;
class ProjectTokens;

// /transcript-service/transcript/chunked: a YouTube video's captions in the first of the requested
// languages that it has, cut into timed chunks. Body {"url", "languages", "chunk_duration",
// "max_chunk_chars", "min_chunk_chars"} (all but "url" optional); answer 200 {"success": true,
// "video_id", "original_url", "title", "author", "language", "total_duration", "chunk_count",
// "chunking_strategy", "chunks": [...]}, or {"detail": …} with 400 (no video address), 404 (no
// captions), 502/503 (the caption source failed) or 504 (it did not finish in time). Signed-in callers
// only (`Authorization: Bearer` with a user's or the service role's token), else 401.
// HL_TRANSCRIPT_TIME_LIMIT_MS sets the caption source's time limit (60 s by default).
//
// A fetch holds no worker thread while its child runs: the request waits on the event loop. At most
// fetchesAtOnce children run; later requests wait in line for a turn, and once fetchesWaiting wait
// already, a request is answered 503 at once.
class TranscriptService : public ProjectService
{
public:
    TranscriptService();
    ~TranscriptService() override;

    static constexpr int fetchesAtOnce = 4;
    static constexpr int fetchesWaiting = 16;

    void mount(ProjectServiceHost &host) override;

private:
    QCoro::Task<HttpResponse> transcript(HttpRequest request);

    ProjectTokens *m_tokens = nullptr;
    std::unique_ptr<CaptionFetch> m_fetch;
    FetchTurns m_turns{fetchesAtOnce, fetchesWaiting};
};

} // namespace hl::localbackend
