#include "base/async/async_lock.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QStringList>
#include <QTest>

namespace {

class LockGate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Takes the lock, notes that it got in, and holds it until `gate` opens.
QCoro::Task<void> holder(hl::AsyncLock &lock, QString name, LockGate &gate, QStringList &log)
{
    const hl::AsyncLock::Hold hold = co_await lock.lock();
    log.append(name + QStringLiteral(" in"));
    co_await qCoro(&gate, &LockGate::opened);
    log.append(name + QStringLiteral(" out"));
}

} // namespace

class AsyncLockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A holder keeps everyone else out across its awaits; the waiters get in one at a time, in the
    // order they came.
    void holdersTakeTurnsInTheOrderTheyCame()
    {
        hl::AsyncLock lock;
        LockGate first;
        LockGate second;
        LockGate third;
        QStringList log;
        QCoro::Task<void> a = holder(lock, QStringLiteral("a"), first, log);
        QCoro::Task<void> b = holder(lock, QStringLiteral("b"), second, log);
        QCoro::Task<void> c = holder(lock, QStringLiteral("c"), third, log);
        QCOMPARE(log, QStringList{QStringLiteral("a in")});
        QVERIFY(lock.isLocked());

        first.open();
        QTRY_COMPARE(log,
                     (QStringList{QStringLiteral("a in"), QStringLiteral("a out"), QStringLiteral("b in")}));
        // One that comes while the others wait queues up behind them.
        LockGate fourth;
        QCoro::Task<void> d = holder(lock, QStringLiteral("d"), fourth, log);
        second.open();
        QTRY_COMPARE(log.size(), 5);
        third.open();
        QTRY_COMPARE(log.size(), 7);
        fourth.open();
        QTRY_COMPARE(log,
                     (QStringList{QStringLiteral("a in"), QStringLiteral("a out"), QStringLiteral("b in"),
                                  QStringLiteral("b out"), QStringLiteral("c in"), QStringLiteral("c out"),
                                  QStringLiteral("d in"), QStringLiteral("d out")}));
        QVERIFY(!lock.isLocked());
        hl::test::waitFor(std::move(a));
        hl::test::waitFor(std::move(b));
        hl::test::waitFor(std::move(c));
        hl::test::waitFor(std::move(d));
    }

    // A hold that outlives its lock lets go without harm, and an empty hold holds nothing.
    void aHoldMayOutliveItsLock()
    {
        hl::AsyncLock::Hold kept;
        QVERIFY(!kept.isHeld());
        {
            hl::AsyncLock lock;
            kept = hl::test::waitFor(lock.lock());
            QVERIFY(kept.isHeld());
        }
        kept = {};
        QVERIFY(!kept.isHeld());
    }
};

HL_REGISTER_TEST(AsyncLockTest);
#include "tst_async_lock.moc"
