/*
 * Checks the two waiting helpers that async tests build on. waitFor runs a QCoro task to its end
 * and hands back its result or its exception; waitUntil keeps events going until a condition holds
 * or the time limit passes, and tells which it was. The cases include a change made by another
 * thread, a deferred deletion and a wait nested in another.
 */
#include "base/error/app_exception.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The zero timer makes the task suspend once, so it can end only when the event loop runs.
QCoro::Task<int> later(int value, bool fails)
{
    QTimer timer;
    timer.start(0);
    co_await timer;
    if (fails)
        throw hl::AppException(QStringLiteral("실패"));
    co_return value;
}

QCoro::Task<void> nothingLater(bool *done)
{
    co_await later(0, false);
    *done = true;
}

} // namespace

class WaitForTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void returnsTheResult() { QCOMPARE(hl::test::waitFor(later(7, false)), 7); }

    void rethrowsTheFailure()
    {
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(later(7, true)));
    }

    void waitsForAVoidTask()
    {
        bool done = false;
        hl::test::waitFor(nothingLater(&done));
        QVERIFY(done);
    }

    void endsAtTheTimeLimitWhenNothingHappens()
    {
        QVERIFY(!hl::test::waitUntil([] { return false; }, 50));
    }

    // Another thread changes the condition without a word to this thread's event loop.
    void seesWhatAnotherThreadDoes()
    {
        std::atomic<bool> done = false;
        std::thread worker([&done] {
            std::this_thread::sleep_for(20ms);
            done = true;
        });
        const bool seen = hl::test::waitUntil([&done] { return done.load(); }, 10000);
        // Joined before the check, because a failing QVERIFY returns at once and destroying a
        // joinable std::thread ends the process.
        worker.join();
        QVERIFY(seen);
    }

    void runsDeferredDeletions()
    {
        QPointer<QObject> doomed = new QObject;
        doomed->deleteLater();
        // The object goes only when its DeferredDelete event is handled, which a bare
        // processEvents() may leave pending.
        QVERIFY(hl::test::waitUntil([&doomed] { return doomed.isNull(); }, 10000));
    }

    // A wait inside a slot that an outer wait runs still gets its own events.
    void aNestedWaitIsServed()
    {
        bool innerDone = false;
        bool outerDone = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(10, [&innerDone] { innerDone = true; });
            outerDone = hl::test::waitUntil([&innerDone] { return innerDone; }, 10000);
        });
        QVERIFY(hl::test::waitUntil([&outerDone] { return outerDone; }, 10000));
    }
};

HL_REGISTER_TEST(WaitForTest);
#include "tst_wait_for.moc"
