#pragma once

#include "transcript/caption_segment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace hl::localbackend {

// A video's captions and what the video site says about it.
struct FetchedCaptions
{
    QString videoId;
    QString title;
    QString author;
    QString language;
    QList<CaptionSegment> segments;
};

// Why captions could not be had; `status` is the HTTP status the service answers with.
struct CaptionFetchError
{
    int status = 502;
    QString detail;
};

// Runs the caption script (Node, under the video site's client library) as a child process and
// reads its answer. The child gets `timeLimit` to finish; past it, it is killed and the fetch fails
// with 504. Blocks the calling thread; meant for the gateway's worker threads.
class CaptionFetch
{
public:
    CaptionFetch(QString scriptDir, std::chrono::milliseconds timeLimit);

    // Throws CaptionFetchError.
    FetchedCaptions run(const QString &videoId, const QStringList &languages) const;

private:
    QString m_scriptDir;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace hl::localbackend
