/*
 * Checks how a notebook cell holding a pip command is read, run and reported. The first test only
 * parses text; the other two run real installs in the shared environment against a local package
 * index, which is chosen through pip's environment variables. Those variables belong to the whole
 * process, so the install tests set them before running a cell and clear the index address
 * afterwards. A successful install is then proved by importing the package in a Python session
 * that uses the same environment manager.
 */
#include "features/automation/models/code_cell.h"
#include "features/automation/services/cell_runs.h"
#include "features/automation/services/pip_command.h"
#include "features/automation/services/python_session.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/automation/wheel_index.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUrl>

using hl::CellOutcome;
using hl::test::environmentWaitMs;
using hl::test::sharedEnvironmentManager;

class PipCellsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPipCells_data()
    {
        // Each row gives the cell's text, whether it counts as a pip cell, the package read from
        // it and the refusal text. Package and refusal are never both filled.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isPip");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("refusal");
        const QString invalid = QStringLiteral("Invalid pip command format");
        const QString refused = hl::refusedPipCommandText();
        QTest::newRow("name") << "pip install requests" << true << "requests"
                              << "";
        QTest::newRow("bang and version") << "!pip install numpy==1.26.4" << true << "numpy==1.26.4"
                                          << "";
        QTest::newRow("dotted name") << "pip install zope.interface\n"
                                     << true << "zope.interface"
                                     << "";
        QTest::newRow("two packages: the first") << "pip install a-b c_d" << true << "a-b"
                                                 << "";
        // isPipCommand accepts more than readPipCell can read. This row and the next three count
        // as pip cells but yield no package, only the format message.
        QTest::newRow("no package") << "pip install" << true << "" << invalid;
        QTest::newRow("leading blank") << " pip install x" << true << "" << invalid;
        QTest::newRow("two blanks") << "pip  install x" << true << "" << invalid;
        // Recognised by how the text begins, so an ordinary assignment to a name starting with
        // \"pip\" is taken for a pip cell and then rejected for its format.
        QTest::newRow("variable named pipeline") << "pipeline = 1" << true << "" << invalid;
        QTest::newRow("plain python") << "print('pip')" << false << "" << invalid;
        // An option is refused both before and after a valid name, so a cell cannot choose its own
        // index.
        QTest::newRow("index url first")
            << "pip install --index-url=http://127.0.0.1:9/simple x" << true << "" << refused;
        QTest::newRow("index url after")
            << "pip install x --index-url=http://127.0.0.1:9/simple" << true << "" << refused;
        QTest::newRow("requirements file") << "pip install -r requirements.txt" << true << "" << refused;
        QTest::newRow("url") << "pip install https://example.invalid/x-1.0-py3-none-any.whl" << true << ""
                             << refused;
        QTest::newRow("path") << "pip install ./local_package" << true << "" << refused;
        QTest::newRow("vcs") << "pip install git+https://example.invalid/x.git" << true << "" << refused;
        QTest::newRow("direct reference") << "pip install x @ file:///tmp/x" << true << "" << refused;
        // An exact version with == is accepted above, but a range is not.
        QTest::newRow("range") << "pip install x>=1" << true << "" << refused;
        // Further code after the install line is refused, whereas the single trailing newline in
        // the dotted name row is accepted.
        QTest::newRow("second line") << "pip install x\nimport os" << true << "" << refused;
    }

    void readsPipCells()
    {
        QFETCH(QString, code);
        QFETCH(bool, isPip);
        QFETCH(QString, package);
        QFETCH(QString, refusal);
        // Detection and reading are checked separately on the same text, as they can disagree.
        QCOMPARE(hl::CodeCell::isPipCommand(code), isPip);
        const hl::PipCellRequest request = hl::readPipCell(code);
        QCOMPARE(request.package, package);
        QCOMPARE(request.refusal, refusal);
    }

    void installsAWheelFromALoopbackIndex()
    {
        hl::test::WheelIndex index;
        QVERIFY2(index.isReady(), qPrintable(index.error()));
        // pip's own configuration chooses the index: here the child's environment.
        qputenv("PIP_INDEX_URL", index.simpleUrl().toString().toUtf8());
        // Turns off pip's check for a newer version of itself, and the next line its prompts,
        // which nobody could answer here.
        qputenv("PIP_DISABLE_PIP_VERSION_CHECK", "1");
        qputenv("PIP_NO_INPUT", "1");
        auto &manager = sharedEnvironmentManager();

        // The refused command names the very index that could serve the package. A request count
        // of 0 below therefore shows that the cell was turned down before pip contacted it.
        const CellOutcome refused = hl::test::waitFor(
            hl::runPipCell(manager, QStringLiteral("pip install --index-url=") +
                                        index.simpleUrl().toString() + QStringLiteral(" hl-sample-tool")),
            environmentWaitMs);
        QCOMPARE(refused.error, hl::refusedPipCommandText());
        QVERIFY(!refused.output);
        QCOMPARE(index.requestCount(), 0);

        const CellOutcome installed = hl::test::waitFor(
            hl::runPipCell(manager, QStringLiteral("pip install hl-sample-tool==1.0")), environmentWaitMs);
        QVERIFY2(!installed.error, qPrintable(installed.error.value_or(QString())));
        QCOMPARE(installed.output, QStringLiteral("Successfully installed hl-sample-tool==1.0"));
        // Shows that the package really came through the local index and was not already
        // installed.
        QVERIFY(index.requestCount() > 0);

        // The session is created after the install and imports the package by its module name,
        // with underscores in place of the hyphens.
        hl::PythonSession session(manager, hl::PythonSessionKind::Editor);
        const CellOutcome used = hl::test::waitFor(
            hl::runCodeCell(session,
                            QStringLiteral("import hl_sample_tool\nprint(hl_sample_tool.greeting())")),
            60000);
        QCOMPARE(used.output, QStringLiteral("hello from the wheel\n"));
        // Waits for the child process to finish before the session goes out of scope.
        hl::test::waitFor(session.close());
        // The index object ends with this test, so its address must not remain for later installs.
        qunsetenv("PIP_INDEX_URL");
    }

    void reportsAFailedInstallReasonFirst_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such package") << true << "No matching distribution found for hl-missing-tool";
        // pip retries first, and says so at length, before its reason.
        QTest::newRow("index unreachable") << false << "No matching distribution found for hl-missing-tool";
    }

    // A failed install says why in its first line, whatever pip printed before it.
    void reportsAFailedInstallReasonFirst()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, reason);
        hl::test::WheelIndex index;
        QVERIFY2(index.isReady(), qPrintable(index.error()));
        // The unreachable case points at a loopback port where no index is expected to answer.
        const QUrl url = reachable ? index.simpleUrl() : QUrl(QStringLiteral("http://127.0.0.1:9/simple/"));
        qputenv("PIP_INDEX_URL", url.toString().toUtf8());
        // One retry is enough to make pip print its retry messages while keeping the test short.
        qputenv("PIP_RETRIES", "1");
        const CellOutcome failed = hl::test::waitFor(
            hl::runPipCell(sharedEnvironmentManager(), QStringLiteral("pip install hl-missing-tool")),
            environmentWaitMs);
        // Both variables are cleared before the first check on the result, because a failing check
        // returns at once and would leave them set.
        qunsetenv("PIP_INDEX_URL");
        qunsetenv("PIP_RETRIES");
        QVERIFY(!failed.output);
        const QString error = failed.error.value_or(QString());
        const QString prefix = QStringLiteral("Installation error: Exception: Failed to install hl-missing-tool: ");
        QVERIFY2(error.startsWith(prefix + QStringLiteral("ERROR: ")), qPrintable(error));
        // Drops the prefix, keeps the text up to the first blank line and splits it into lines.
        // From \"ERROR: a\\nERROR: b\\n\\nmore\" this leaves two lines, and the last, \"ERROR:
        // b\", must hold the reason.
        const QStringList reasons = error.mid(prefix.size()).section(QStringLiteral("\n\n"), 0, 0).split(u'\n');
        QVERIFY2(reasons.last().contains(reason), qPrintable(error));
    }
};

HL_REGISTER_TEST(PipCellsTest);

#include "tst_pip_cells.moc"
