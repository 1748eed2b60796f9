#include "async_wait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace hl::test {

namespace detail {

namespace {

// Deliberately not a std::exception, so that no test expecting a failure of the task swallows it.
struct WaitTimedOut
{
};

// How often the condition is looked at when no event comes: work on other threads may change it
// without a word to this one, and the time limit must end the wait even in silence.
constexpr std::chrono::milliseconds asyncWaitTick{10};

} // namespace

void spinUntilDone(const bool &done, int timeoutMs)
{
    if (waitUntil([&done] { return done; }, timeoutMs))
        return;
    const QString message = QStringLiteral("The awaited task did not finish within %1 ms.").arg(timeoutMs);
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
    throw WaitTimedOut{};
}

} // namespace detail

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // Looked at before the loop runs at all: an event handled first could make it false again.
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer tick;
    tick.start(detail::asyncWaitTick);
    do {
        // Sleeps until the next event rather than a fixed nap, so a round trip costs only its own time.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // deleteLater() calls made at this loop level, which processEvents() leaves alone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
    } while (!deadline.hasExpired());
    return condition();
}

} // namespace hl::test
