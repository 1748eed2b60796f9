#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/test_registry.h"

#include "base/error/app_exception.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using hl::AppException;
using hl::PythonResult;
using hl::PythonSession;
using hl::PythonSessionKind;
using hl::PythonSessionLimits;
using hl::test::environmentWaitMs;
using hl::test::sharedEnvironmentManager;

namespace {

using namespace std::chrono_literals;

// A request's own limit when a test needs it never to pass.
constexpr PythonSessionLimits patientLimits{10s, 600s};

QString failureOf(QCoro::Task<PythonResult> &&task, int timeoutMs = 60000)
{
    try {
        hl::test::waitFor(std::move(task), timeoutMs);
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

} // namespace

class PythonSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Made once for every class of this program; later starts find it ready.
        hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    }

    void runsOneRequest_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("assignment") << "x = 6*7"
                                    << ""
                                    << "";
        QTest::newRow("printed") << "x = 6*7\nprint(x)"
                                 << "42\n"
                                 << "";
        QTest::newRow("korean") << "print('안녕하세요')"
                                << "안녕하세요\n"
                                << "";
        QTest::newRow("only blanks") << "print('  ')\nprint()"
                                     << ""
                                     << "";
        QTest::newRow("raises after printing") << "print('lost')\n1/0"
                                               << ""
                                               << "Error: division by zero";
        QTest::newRow("undefined name") << "print(never_defined)"
                                        << ""
                                        << "Error: name 'never_defined' is not defined";
    }

    void runsOneRequest()
    {
        QFETCH(QString, code);
        QFETCH(QString, output);
        QFETCH(QString, error);
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor);
        const PythonResult result = hl::test::waitFor(session.execute(code), 60000);
        QCOMPARE(result.output, output);
        QCOMPARE(result.error, error);
        QVERIFY(session.isActive());
        hl::test::waitFor(session.close());
    }

    void capturesUtf8WhateverTheLocale()
    {
        // An ASCII locale without Python's UTF-8 coercion: the default text encoding is ASCII there.
        const QList<QByteArray> names{"LC_ALL", "LANG", "PYTHONCOERCECLOCALE", "PYTHONUTF8"};
        QList<QByteArray> saved;
        for (const QByteArray &name : names)
            saved.append(qgetenv(name.constData()));
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        qputenv("PYTHONCOERCECLOCALE", "0");
        qputenv("PYTHONUTF8", "0");
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor);
        const PythonResult result = hl::test::waitFor(session.execute(QStringLiteral("print('안녕하세요')")), 60000);
        for (int i = 0; i < names.size(); ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), saved[i]);
        }
        QCOMPARE(result.error, QString());
        QCOMPARE(result.output, QStringLiteral("안녕하세요\n"));
        hl::test::waitFor(session.close());
    }

    void keepsGlobalsBetweenRequests()
    {
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Global);
        QCOMPARE(hl::test::waitFor(session.execute(QStringLiteral("x = 6*7\ndef twice(v):\n    return 2*v")),
                                   60000)
                     .output,
                 QString());
        QCOMPARE(hl::test::waitFor(session.execute(QStringLiteral("print(twice(x))"))).output,
                 QStringLiteral("84\n"));
        hl::test::waitFor(session.close());
    }

    void requestsMadeTogetherGetTheirOwnAnswers()
    {
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor);
        // Made in one go, well within one millisecond: they queue and each reads only its own lines.
        auto first = session.execute(QStringLiteral("import time\ntime.sleep(0.2)\nprint('first')"));
        auto second = session.execute(QStringLiteral("print('second')"));
        auto third = session.execute(QStringLiteral("raise ValueError('third')"));
        QCOMPARE(hl::test::waitFor(std::move(first), 60000).output, QStringLiteral("first\n"));
        const PythonResult secondResult = hl::test::waitFor(std::move(second));
        QCOMPARE(secondResult.output, QStringLiteral("second\n"));
        QCOMPARE(secondResult.error, QString());
        QCOMPARE(hl::test::waitFor(std::move(third)).error, QStringLiteral("Error: third"));
        hl::test::waitFor(session.close());
    }

    void childEndingMidRequestFailsItAtOnce_data()
    {
        QTest::addColumn<bool>("killFromOutside");
        QTest::addColumn<QString>("reason");
        // How a kill from outside reads depends on the kernel (a signal, or an exit code on some).
        QTest::newRow("killed") << true << "the Python process ";
        QTest::newRow("code exits") << false << "the Python process ended with exit code 3";
    }

    void childEndingMidRequestFailsItAtOnce()
    {
        QFETCH(bool, killFromOutside);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString startedFile = folder.filePath(QStringLiteral("started"));
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor, patientLimits);
        hl::test::waitFor(session.execute(QStringLiteral("kept = 1")), 60000);
        const qint64 firstChild = session.processId();

        const QString code = QStringLiteral("import time\nopen(%1, 'w').close()\n%2")
                                 .arg(QStringLiteral("'") + startedFile + QStringLiteral("'"),
                                      killFromOutside ? QStringLiteral("time.sleep(600)")
                                                      : QStringLiteral("raise SystemExit(3)"));
        auto running = session.execute(code);
        if (killFromOutside) {
            QVERIFY(hl::test::waitUntil([&] { return QFileInfo::exists(startedFile); }, 60000));
            QCOMPARE(::kill(pid_t(firstChild), SIGKILL), 0);
        }
        // The request limit is ten minutes: only the child's end can settle it within the wait.
        const QString failure = failureOf(std::move(running));
        QVERIFY2(failure.startsWith(QStringLiteral("Execution error: ") + reason), qPrintable(failure));
        QVERIFY(!session.isActive());

        const PythonResult next =
            hl::test::waitFor(session.execute(QStringLiteral("print('kept' in globals())")), 60000);
        QCOMPARE(next.output, QStringLiteral("False\n"));
        QVERIFY(session.processId() != firstChild);
        hl::test::waitFor(session.close());
    }

    void requestPastItsLimitFailsAndTheChildGoesOn_data()
    {
        QTest::addColumn<PythonSessionKind>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("editor") << PythonSessionKind::Editor << "Execution error: Execution timeout";
        QTest::newRow("global") << PythonSessionKind::Global
                                << "Global execution error: Global execution timeout";
    }

    // A computation longer than the limit: its caller hears of the time-out, but the child is kept with
    // its variables and finishes it. The next request waits until then, its own limit counting from
    // there, and sees what both computations set.
    void requestPastItsLimitFailsAndTheChildGoesOn()
    {
        QFETCH(PythonSessionKind, kind);
        QFETCH(QString, failure);
        PythonSession session(sharedEnvironmentManager(), kind, PythonSessionLimits{10s, 2s});
        QCOMPARE(hl::test::waitFor(session.execute(QStringLiteral("x = 41")), 60000).error, QString());
        const qint64 child = session.processId();
        auto slow = session.execute(QStringLiteral("import time\ntime.sleep(3)\ny = 1"));
        auto next = session.execute(QStringLiteral("print(x + 1, y)"));
        const QString timedOut = failureOf(std::move(slow));
        QCOMPARE(timedOut, failure);
        QVERIFY(session.isActive());
        const PythonResult after = hl::test::waitFor(std::move(next), 60000);
        QCOMPARE(after.error, QString());
        QCOMPARE(after.output, QStringLiteral("42 1\n"));
        QCOMPARE(session.processId(), child);
        hl::test::waitFor(session.close());
    }

    // A computation that would never end is ended by a restart: the session answers again at once.
    void restartEndsARunawayComputation()
    {
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Global, PythonSessionLimits{10s, 1s});
        hl::test::waitFor(session.start(), 60000);
        const qint64 runaway = session.processId();
        QVERIFY(!failureOf(session.execute(QStringLiteral("import time\ntime.sleep(600)"))).isEmpty());
        hl::test::waitFor(session.restart(), 60000);
        QVERIFY(session.processId() != runaway);
        const PythonResult fresh = hl::test::waitFor(session.execute(QStringLiteral("print('fresh')")), 60000);
        QCOMPARE(fresh.output, QStringLiteral("fresh\n"));
        hl::test::waitFor(session.close());
    }

    void childMissingItsReadyLineIsKilled()
    {
        auto environment = hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment());
        QCOMPARE(environment->runningChildren(), 0);
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor,
                              PythonSessionLimits{1ms, 600s});
        const QString failure = failureOf(session.execute(QStringLiteral("print(1)")));
        QVERIFY2(failure.startsWith(QStringLiteral("Failed to start Python session: no ready line")),
                 qPrintable(failure));
        QVERIFY(!session.isActive());
        // The late child would wait on its input for ever; it must be gone.
        QVERIFY(hl::test::waitUntil([&] { return environment->runningChildren() == 0; }, 60000));
    }

    void closeFailsTheRequestInFlight()
    {
        PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor, patientLimits);
        hl::test::waitFor(session.start(), 60000);
        QVERIFY(session.isActive());
        auto running = session.execute(QStringLiteral("import time\ntime.sleep(600)"));
        hl::test::waitFor(session.close());
        const QString failure = failureOf(std::move(running));
        QVERIFY2(failure.contains(QStringLiteral("closed")), qPrintable(failure));
        QVERIFY(!session.isActive());
    }

    // A session destroyed with its child running (the editor closing) ends the child without the
    // warning of a QProcess destroyed while it runs.
    void destroyingASessionEndsItsChildQuietly()
    {
        auto environment = hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment());
        QCOMPARE(environment->runningChildren(), 0);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
        {
            PythonSession session(sharedEnvironmentManager(), PythonSessionKind::Editor);
            hl::test::waitFor(session.start(), 60000);
            QVERIFY(session.isActive());
            QCOMPARE(environment->runningChildren(), 1);
        }
        QVERIFY(hl::test::waitUntil([&] { return environment->runningChildren() == 0; }, 60000));
    }

    // A session destroyed while its child starts or runs a request (the page going meanwhile) still
    // ends the wait of whoever awaits it, and of a request waiting for its turn, rather than leaving
    // those coroutines suspended for good.
    void destroyingASessionEndsWhatAwaitsIt()
    {
        auto environment = hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment());
        auto session = std::make_unique<PythonSession>(sharedEnvironmentManager(), PythonSessionKind::Editor,
                                                       patientLimits);
        QCoro::Task<void> starting = session->start();
        // The environment is ready, so the child has started and the start waits for its ready line.
        QCOMPARE(environment->runningChildren(), 1);
        session.reset();
        hl::test::waitFor(std::move(starting), 5000);
        QVERIFY(hl::test::waitUntil([&] { return environment->runningChildren() == 0; }, 60000));

        session = std::make_unique<PythonSession>(sharedEnvironmentManager(), PythonSessionKind::Editor,
                                                  patientLimits);
        hl::test::waitFor(session->start(), 60000);
        QCoro::Task<PythonResult> running = session->execute(QStringLiteral("import time\ntime.sleep(600)"));
        // A second request waits for its turn behind the first.
        QCoro::Task<PythonResult> waiting = session->execute(QStringLiteral("print(2)"));
        session.reset();
        const QString failure = failureOf(std::move(running), 5000);
        QVERIFY2(failure.contains(QStringLiteral("closed")), qPrintable(failure));
        const QString waitingFailure = failureOf(std::move(waiting), 5000);
        QVERIFY2(waitingFailure.contains(QStringLiteral("closed")), qPrintable(waitingFailure));
        QVERIFY(hl::test::waitUntil([&] { return environment->runningChildren() == 0; }, 60000));
    }
};

HL_REGISTER_TEST(PythonSessionTest);

#include "tst_python_session.moc"
