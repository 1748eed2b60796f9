#pragma once

#include "transcript/caption_segment.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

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
// with 504. Runs on the event loop and never blocks it: the child is awaited, not waited for.
// Children still running when the fetcher goes are stopped.
class CaptionFetch
{
public:
    CaptionFetch(QString scriptDir, std::chrono::milliseconds timeLimit);
    ~CaptionFetch();

    CaptionFetch(const CaptionFetch &) = delete;
    CaptionFetch &operator=(const CaptionFetch &) = delete;

    // Throws CaptionFetchError.
    QCoro::Task<FetchedCaptions> run(QString videoId, QStringList languages);

private:
    QString m_scriptDir;
    std::chrono::milliseconds m_timeLimit;
    QObject m_children; // parent of the running children
};

} // namespace hl::localbackend
