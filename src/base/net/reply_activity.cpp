/*
 * Turns a reply's signals and a silence timer into one awaitable result. Awaiting a Wait stores
 * the coroutine handle and starts the timer; whichever comes first, timeout or signal, calls
 * wake(), which records the outcome and queues the resumption. There is room for one handle, so
 * only one coroutine may wait at a time.
 */
#include "base/net/reply_activity.h"

#include <QNetworkReply>

#include <utility>

namespace hl {

ReplyActivity::Wait::Wait(ReplyActivity &activity, std::chrono::milliseconds limit)
    : m_activity(activity), m_limit(limit)
{
}

void ReplyActivity::Wait::await_suspend(std::coroutine_handle<> waiting)
{
    m_activity.m_waiting = waiting;
    m_activity.m_silence.start(m_limit);
}

ReplyActivity::ReplyActivity(QNetworkReply *reply)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { wake(false); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this] { wake(true); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { wake(true); });
    connect(reply, &QNetworkReply::readyRead, this, [this] { wake(true); });
    connect(reply, &QNetworkReply::finished, this, [this] { wake(true); });
}

void ReplyActivity::wake(bool happened)
{
    // Progress that arrives while nobody waits is not remembered and does not end the next wait.
    if (!m_waiting)
        return;
    m_silence.stop();
    m_happened = happened;
    // Emptying m_waiting now makes later signals return early, so they can neither resume the
    // coroutine twice nor change m_happened before it is read.
    QMetaObject::invokeMethod(
        this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

} // namespace hl

#include "moc_reply_activity.cpp"
