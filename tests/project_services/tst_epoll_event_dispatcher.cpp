// The gateway's event loop runs on its own epoll dispatcher; Qt's sockets, processes and timers must
// behave on it as on Qt's own. Each case runs in a thread whose loop is the dispatcher under test.
#include "core/epoll_event_dispatcher.h"
#include "support/test_registry.h"

#include <QList>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

using hl::localbackend::EpollEventDispatcher;

namespace {

// A socket pair, both ends closed at the end.
struct SocketPair
{
    int ends[2] = {-1, -1};
    SocketPair() { QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0); }
    ~SocketPair()
    {
        for (int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    void send() const { QCOMPARE(::write(ends[1], "x", 1), 1); }
};

} // namespace

class EpollEventDispatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aNotifierSwitchedOffByAnotherInTheSameRoundStaysQuiet();
    void aSocketNumberTakenAgainIsWatchedAfresh();
    void eventsPostedFromAnotherThreadWakeTheLoop();
    void timersRepeatAtTheirInterval();
    void aTimerStoppedByAnotherInTheSameRoundStaysQuiet();
    void aChildProcessIsAwaitedToItsEnd();

private:
    // Runs `work` in the loop's thread and waits for it.
    template<typename Work>
    void inLoop(Work work)
    {
        QVERIFY(QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection));
    }

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;
};

void EpollEventDispatcherTest::init()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setEventDispatcher(new EpollEventDispatcher);
    m_context = std::make_unique<QObject>();
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

void EpollEventDispatcherTest::cleanup()
{
    // The context and whatever it owns go in their own thread, before it ends; quitting must then
    // end a loop asleep with nothing to do.
    inLoop([this] { delete m_context.release(); });
    m_thread->quit();
    QVERIFY(m_thread->wait(5000));
    m_thread.reset();
}

void EpollEventDispatcherTest::aNotifierSwitchedOffByAnotherInTheSameRoundStaysQuiet()
{
    // Both sockets are readable before the loop next waits, so both come back from one wait; the
    // first to fire switches the other off, which must then not fire (its socket may be gone).
    SocketPair first;
    SocketPair second;
    first.send();
    second.send();
    QList<int> fired;
    inLoop([&] {
        auto *one = new QSocketNotifier(first.ends[0], QSocketNotifier::Read, m_context.get());
        auto *other = new QSocketNotifier(second.ends[0], QSocketNotifier::Read, m_context.get());
        QObject::connect(one, &QSocketNotifier::activated, one, [&fired, one, other] {
            fired.append(1);
            one->setEnabled(false);
            other->setEnabled(false);
        });
        QObject::connect(other, &QSocketNotifier::activated, other, [&fired, one, other] {
            fired.append(2);
            one->setEnabled(false);
            other->setEnabled(false);
        });
    });
    QTest::qWait(100);
    inLoop([] {}); // the loop has gone round since
    QCOMPARE(fired.size(), 1);
}

void EpollEventDispatcherTest::aSocketNumberTakenAgainIsWatchedAfresh()
{
    // A socket closed while watched leaves the kernel's set by itself; its number, taken by the
    // next socket, must be watched again for the new notifier.
    auto old = std::make_unique<SocketPair>();
    inLoop([&] {
        auto *notifier = new QSocketNotifier(old->ends[0], QSocketNotifier::Read, m_context.get());
        ::close(old->ends[0]);
        delete notifier;
    });
    const int reused = old->ends[0];
    old->ends[0] = -1;
    SocketPair fresh;
    QCOMPARE(fresh.ends[0], reused);
    std::atomic<int> fired = 0;
    inLoop([&] {
        auto *notifier = new QSocketNotifier(fresh.ends[0], QSocketNotifier::Read, m_context.get());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&fired, notifier] {
            ++fired;
            notifier->setEnabled(false);
        });
    });
    fresh.send();
    QTRY_COMPARE(fired.load(), 1);
}

void EpollEventDispatcherTest::eventsPostedFromAnotherThreadWakeTheLoop()
{
    // The loop sleeps with no timer due; a call queued from here must still run at once.
    std::atomic<QThread *> ranIn = nullptr;
    QMetaObject::invokeMethod(m_context.get(), [&ranIn] { ranIn = QThread::currentThread(); });
    QTRY_VERIFY(ranIn.load() != nullptr);
    QCOMPARE(ranIn.load(), m_thread.get());
}

void EpollEventDispatcherTest::timersRepeatAtTheirInterval()
{
    std::atomic<int> repeated = 0;
    int remaining = -1;
    inLoop([&] {
        auto *repeating = new QTimer(m_context.get());
        repeating->setTimerType(Qt::PreciseTimer);
        QObject::connect(repeating, &QTimer::timeout, repeating, [&repeated] { ++repeated; });
        repeating->start(10);
        auto *distant = new QTimer(m_context.get());
        distant->start(60000);
        remaining = distant->remainingTime();
    });
    QTRY_VERIFY(repeated.load() >= 5);
    QVERIFY2(remaining > 59000 && remaining <= 60000, qPrintable(QString::number(remaining)));
}

void EpollEventDispatcherTest::aTimerStoppedByAnotherInTheSameRoundStaysQuiet()
{
    // Both are overdue when the loop next looks, so both are due in one round; the first to fire
    // stops the other, which must then not fire.
    QList<int> fired;
    inLoop([&] {
        auto *one = new QTimer(m_context.get());
        auto *other = new QTimer(m_context.get());
        QObject::connect(one, &QTimer::timeout, one, [&fired, one, other] {
            fired.append(1);
            one->stop();
            other->stop();
        });
        QObject::connect(other, &QTimer::timeout, other, [&fired, one, other] {
            fired.append(2);
            one->stop();
            other->stop();
        });
        one->start(5);
        other->start(5);
        QThread::msleep(30);
    });
    QTest::qWait(50);
    inLoop([] {});
    QCOMPARE(fired.size(), 1);
}

void EpollEventDispatcherTest::aChildProcessIsAwaitedToItsEnd()
{
    // A process's pipes and its end are all socket notifiers of the loop.
    QByteArray output;
    int exitCode = -1;
    inLoop([&] {
        auto *process = new QProcess(m_context.get());
        QObject::connect(process, &QProcess::finished, process, [&output, &exitCode, process](int code) {
            output = process->readAllStandardOutput();
            exitCode = code;
        });
        process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo out; exit 3")});
    });
    QTRY_COMPARE(exitCode, 3);
    QCOMPARE(output, QByteArray("out\n"));
}

HL_REGISTER_TEST(EpollEventDispatcherTest);
#include "tst_epoll_event_dispatcher.moc"
