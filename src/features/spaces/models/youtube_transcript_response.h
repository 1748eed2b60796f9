#pragma once

#include "features/spaces/models/youtube_transcript_chunk.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl {

// One video's transcript as the transcript service answers it.
struct YouTubeTranscriptResponse
{
    QString videoId;
    QString originalUrl;
    QString language;
    double totalDuration = 0;
    QList<YouTubeTranscriptChunk> chunks;
    // What the service says about the video; empty when it did not say.
    QString title;
    QString author;

    // Missing keys take their empty values; a key of the wrong type (also "chunk_count" and
    // "chunking_strategy", which are not kept) throws AppException naming it.
    static YouTubeTranscriptResponse fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

} // namespace hl
