/*
 * Checks and reads one caption piece; the first four keys are checked for their type only, and
 * their values are dropped.
 */
#include "features/spaces/models/youtube_transcript_chunk.h"

#include "features/spaces/models/transcript_json_fields.h"

namespace hl {

YouTubeTranscriptChunk YouTubeTranscriptChunk::fromJson(const QJsonObject &json)
{
    using namespace transcript_json;
    requireNumber(json, QStringLiteral("duration"));
    requireText(json, QStringLiteral("youtube_url"));
    requireInteger(json, QStringLiteral("word_count"));
    requireInteger(json, QStringLiteral("char_count"));
    // Qualified, because the plain name would find the struct's own member text before the
    // function.
    return {.text = transcript_json::text(json, QStringLiteral("text")),
            .startTime = number(json, QStringLiteral("start_time")),
            .endTime = number(json, QStringLiteral("end_time"))};
}

} // namespace hl
