/*
 * Checks the exit code and output of the shared test main by starting this same binary as a child
 * process. Two small sample classes give the child something to run; one environment variable
 * makes the first skip, another makes the second abort, and without them both pass. A table of
 * argument lists states the expected exit code and a piece of text the output has to contain. A
 * separate test checks that a crash ends the child instead of leaving it hanging.
 */
#include "support/test_registry.h"

#include <QProcess>
#include <QTest>

#include <cstdlib>

namespace {

// Only whether these are set counts, not their value, so even "0" triggers the skip or the crash.
const char *const skipVariable = "HL_RUNNER_SAMPLE_SKIP";
const char *const crashVariable = "HL_RUNNER_SAMPLE_CRASH";

} // namespace

// What the runner tests below start their own binary on. Alone it passes, so the area stays green.
class RunnerSample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passes() {}

    void tagged_data()
    {
        QTest::addColumn<int>("number");
        // The row name is the data tag that the selection tagged:one below refers to, so the two
        // must change together.
        QTest::addRow("one") << 1;
    }

    void tagged()
    {
        QFETCH(int, number);
        QCOMPARE(number, 1);
    }

    // The one skip meant to happen: it shows that a skip fails the run.
    void skipsWhenAsked()
    {
        if (qEnvironmentVariableIsSet(skipVariable))
            QSKIP("asked to skip");
    }
};

// Runs after RunnerSample: a crash here comes in a class that is not the first to run.
class CrashingSample : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void crashesWhenAsked()
    {
        if (qEnvironmentVariableIsSet(crashVariable))
            std::abort();
    }
};

// The shared main run as a child process: a selection that matches nothing, or a skip, must not pass.
class TestRunnerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitCodeTellsWhatRan_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");

        const QStringList sample{QStringLiteral("-class"), QStringLiteral("RunnerSample")};
        QTest::addRow("a class") << sample << false << 0 << QStringLiteral("PASS   : RunnerSample::passes()");
        QTest::addRow("a class that does not exist")
            << QStringList{QStringLiteral("-class"), QStringLiteral("NoSuchTest")} << false << 1
            << QStringLiteral("no test class named NoSuchTest");
        QTest::addRow("one class that exists and one that does not")
            << sample + QStringList{QStringLiteral("-class"), QStringLiteral("NoSuchTest")} << false << 1
            << QStringLiteral("no test class named NoSuchTest");
        QTest::addRow("a function") << sample + QStringList{QStringLiteral("passes")} << false << 0
                                    << QStringLiteral("PASS   : RunnerSample::passes()");
        QTest::addRow("a function and its data tag")
            << sample + QStringList{QStringLiteral("tagged:one")} << false << 0
            << QStringLiteral("PASS   : RunnerSample::tagged(one)");
        QTest::addRow("a function of no class")
            << sample + QStringList{QStringLiteral("noSuchFunction")} << false << 1
            << QStringLiteral("no test function named noSuchFunction");
        // The function does exist, but in TestRunnerTest; a -class choice must limit where
        // functions are looked up.
        QTest::addRow("a function of a class not chosen")
            << sample + QStringList{QStringLiteral("exitCodeTellsWhatRan")} << false << 1
            << QStringLiteral("no test function named exitCodeTellsWhatRan");
        QTest::addRow("a data function") << sample + QStringList{QStringLiteral("tagged_data")} << false << 1
                                         << QStringLiteral("no test function named tagged_data");
        // Without -class the main has to find the class itself. The count of 1 relies on no other
        // class in this binary having a function named passes.
        QTest::addRow("a function alone runs in the class that has it")
            << QStringList{QStringLiteral("passes")} << false << 0 << QStringLiteral("1 test classes run");
        // Qt Test alone counts a skip as no failure and would exit with 0, so the 1 has to come
        // from the shared main.
        QTest::addRow("a skip") << sample << true << 1 << QStringLiteral("1 skipped, which is no pass");
        QTest::addRow("a skip in the function asked for")
            << sample + QStringList{QStringLiteral("skipsWhenAsked")} << true << 1
            << QStringLiteral("SKIP   : RunnerSample::skipsWhenAsked() asked to skip");
        // The variable is set here too, but the skipping function is not selected, so the run
        // still exits with 0.
        QTest::addRow("a skip in a function not asked for")
            << sample + QStringList{QStringLiteral("passes")} << true << 0
            << QStringLiteral("PASS   : RunnerSample::passes()");
    }

    void exitCodeTellsWhatRan()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, skip);
        QFETCH(int, exitCode);
        QFETCH(QString, said);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A variable inherited from the caller would make the rows without a skip fail.
        environment.remove(QLatin1String(skipVariable));
        if (skip)
            environment.insert(QLatin1String(skipVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // This class is part of the binary being started, so a row must not select
        // exitCodeTellsWhatRan in the child, or children would start children.
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
        const QString output =
            QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        // Comes first because the exit code means nothing after a crash. The text is checked
        // before the code so that a failure prints the child's whole output.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(output.contains(said), qPrintable(output));
        QCOMPARE(child.exitCode(), exitCode);
    }

    // With stack dumps off, as the test script runs; a run that does not end never reports at all.
    void aCrashInALaterClassEndsTheRun()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(crashVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("RunnerSample"), QStringLiteral("-class"),
                     QStringLiteral("CrashingSample")});
        // Kept in a variable instead of verified at once, because a failed QVERIFY returns and
        // would skip the kill below.
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        // Has to come before the status check: a hung child that was killed above also reports
        // CrashExit and would pass as a real crash.
        QVERIFY(ended);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

HL_REGISTER_TEST(RunnerSample);
HL_REGISTER_TEST(CrashingSample);
HL_REGISTER_TEST(TestRunnerTest);
#include "tst_test_runner.moc"
