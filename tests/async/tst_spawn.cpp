/*
 * Checks what hl::spawn prints for a task that nobody awaits. Each data row picks how a coroutine
 * ends and whether it first waits for a gate; the test spawns it while the console is captured,
 * opens the gate and compares the text with the prefix plus the error's message. Success prints
 * nothing, and a thrown int is reported as "Unknown error". A second test does the same with a
 * task that has a result.
 */
#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QString>
#include <QTest>

#include <stdexcept>

namespace {

enum class Outcome { Succeeds, AppFailure, StdFailure, ForeignFailure };

class Gate : public QObject
{
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Ends as `outcome` says, after `gate` opens when one is given; `ran` tells the test it got that far.
QCoro::Task<void> work(Outcome outcome, Gate *gate, bool *ran)
{
    // Without a gate the coroutine never suspends, so it has already ended, or failed, when work()
    // returns its task to the caller.
    if (gate)
        co_await qCoro(gate, &Gate::opened);
    *ran = true;
    switch (outcome) {
    case Outcome::Succeeds:
        co_return;
    case Outcome::AppFailure:
        throw hl::AppException(QStringLiteral("네트워크 오류"));
    case Outcome::StdFailure:
        throw std::runtime_error("disk full");
    case Outcome::ForeignFailure:
        throw 42;
    }
}

QCoro::Task<int> failingCount()
{
    throw hl::AppException(QStringLiteral("count failed"));
    // Never reached, but co_return makes this function a coroutine, so the exception is stored in
    // the task instead of leaving the call.
    co_return 0;
}

} // namespace

class SpawnTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsTheFailureLine_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("afterAwait");
        QTest::addColumn<QString>("printed");

        const QString line = QStringLiteral("Error saving note on route exit: ");
        QTest::newRow("succeeds") << Outcome::Succeeds << true << QString();
        QTest::newRow("app failure at once")
            << Outcome::AppFailure << false << line + QStringLiteral("네트워크 오류\n");
        QTest::newRow("app failure later")
            << Outcome::AppFailure << true << line + QStringLiteral("네트워크 오류\n");
        QTest::newRow("std failure") << Outcome::StdFailure << true << line + QStringLiteral("disk full\n");
        QTest::newRow("foreign failure")
            << Outcome::ForeignFailure << true << line + QStringLiteral("Unknown error\n");
    }

    void printsTheFailureLine()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, afterAwait);
        QFETCH(QString, printed);
        Gate gate;
        bool ran = false;
        // Has to be in place before spawn, as a task that failed at once can be reported before
        // spawn returns.
        hl::test::ConsoleCapture capture;

        hl::spawn(work(outcome, afterAwait ? &gate : nullptr, &ran),
                  QStringLiteral("Error saving note on route exit: "));
        QCOMPARE(ran, !afterAwait); // spawn returns at the first suspension
        gate.open();
        QVERIFY(hl::test::waitUntil([&ran] { return ran; }));

        QCOMPARE(capture.text(), printed);
    }

    void dropsTheResultOfATaskWithOne()
    {
        hl::test::ConsoleCapture capture;
        hl::spawn(failingCount(), QStringLiteral("Notification Error: "));
        // Compared without a wait: the task had failed before spawn got it, so the line is
        // expected by the time spawn returns.
        QCOMPARE(capture.text(), QStringLiteral("Notification Error: count failed\n"));
    }
};

HL_REGISTER_TEST(SpawnTest);
#include "tst_spawn.moc"
