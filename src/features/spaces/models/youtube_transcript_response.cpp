/*
 * Reads a transcript answer with its caption pieces and writes one back as JSON. fromJson goes
 * through the fields one by one and throws at the first wrong type, so the caller gets a complete
 * response or none. toJson leaves out the title and author and takes chunk_count from the list,
 * not from the number received.
 */
#include "features/spaces/models/youtube_transcript_response.h"

#include "base/error/app_exception.h"
#include "features/spaces/models/transcript_json_fields.h"

#include <QJsonArray>

namespace hl {

YouTubeTranscriptResponse YouTubeTranscriptResponse::fromJson(const QJsonObject &json)
{
    using namespace transcript_json;
    requireInteger(json, QStringLiteral("chunk_count"));
    requireText(json, QStringLiteral("chunking_strategy"));
    YouTubeTranscriptResponse response{.videoId = text(json, QStringLiteral("video_id")),
                                       .originalUrl = text(json, QStringLiteral("original_url")),
                                       .language = text(json, QStringLiteral("language")),
                                       .totalDuration = number(json, QStringLiteral("total_duration")),
                                       .chunks = {},
                                       .title = text(json, QStringLiteral("title")),
                                       .author = text(json, QStringLiteral("author"))};
    const QJsonValue chunks = json.value(u"chunks");
    // toArray() turns any other type into an empty array, so without this test a malformed list
    // would pass for a video without captions. Missing or null passes, and the loop below then has
    // nothing to do.
    if (!chunks.isUndefined() && !chunks.isNull() && !chunks.isArray())
        throw AppException(QStringLiteral("chunks: list expected"));
    for (const QJsonValue &chunk : chunks.toArray()) {
        // toObject() would give an empty object here, and since a piece may lack keys, it would be
        // added as an empty caption at time 0.
        if (!chunk.isObject())
            throw AppException(QStringLiteral("chunks: object expected"));
        response.chunks.append(YouTubeTranscriptChunk::fromJson(chunk.toObject()));
    }
    return response;
}

QJsonObject YouTubeTranscriptResponse::toJson() const
{
    QJsonArray chunkList;
    for (const YouTubeTranscriptChunk &chunk : chunks)
        chunkList.append(QJsonObject{{QStringLiteral("text"), chunk.text},
                                     {QStringLiteral("start_time"), chunk.startTime},
                                     {QStringLiteral("end_time"), chunk.endTime}});
    return {{QStringLiteral("video_id"), videoId},
            {QStringLiteral("original_url"), originalUrl},
            {QStringLiteral("language"), language},
            {QStringLiteral("total_duration"), totalDuration},
            {QStringLiteral("chunk_count"), int(chunks.size())},
            {QStringLiteral("chunks"), chunkList}};
}

} // namespace hl
