#pragma once

#include <QJsonObject>
#include <QString>

namespace hl {

// One timed piece of a video's captions, as the transcript service sends it.
struct YouTubeTranscriptChunk
{
    QString text;
    double startTime = 0;
    double endTime = 0;

    // Missing keys take their empty values; a key of the wrong type throws AppException naming it.
    static YouTubeTranscriptChunk fromJson(const QJsonObject &json);
};

} // namespace hl
