/*
 * Tests the script editor's view model without any widgets: cells are run, moved and removed
 * through its methods, and the results are read from the cells, the signals and the returned
 * answers. The code runs in real Python sessions on the shared environment; one test copies that
 * environment because it breaks the interpreter. Running is asynchronous, so calls are either
 * waited for at once or kept as a handle, to look at the state while the code still runs. Tests
 * that run code end by closing the session.
 */
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using hl::CustomScriptEditViewModel;
using hl::ExecutionResult;
using hl::test::environmentWaitMs;
using hl::test::sharedEnvironmentManager;

namespace {

// What stands in place of output when code ran well but printed nothing. Cells and the answers to
// the assistant share it.
const QString noOutput = QStringLiteral("(실행 완료 - 출력 없음)");

} // namespace

class CustomScriptEditViewModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The spies keep signal arguments as QVariant, so the type is registered before the first
        // spy is made.
        qRegisterMetaType<hl::ExecutionResult>();
        hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    }

    void runAllSaysHowItWent_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failed");
        // The cells share one session: the last one reads x from the first and prints 2. The blank
        // cell between them is passed over and gets neither an output nor the "no output" text.
        QTest::newRow("all run") << QStringList{"x = 1", "", "print(x + 1)"}
                                 << QStringList{noOutput, "", "2\n"} << QStringList{"", "", ""}
                                 << "All cells executed successfully!" << false;
        // A failing cell does not stop the run. The third cell still prints 1, and the message
        // counts the failures among the cells.
        QTest::newRow("one fails") << QStringList{"x = 1", "1/0", "print(x)"}
                                   << QStringList{noOutput, "", "1\n"}
                                   << QStringList{"", "Error: division by zero", ""}
                                   << "1 of 3 cells failed. See their errors above." << true;
        // With nothing to run there is nothing that failed, so the message is the one for success.
        QTest::newRow("only blanks") << QStringList{"", "  "} << QStringList{"", ""} << QStringList{"", ""}
                                     << "All cells executed successfully!" << false;
    }

    void runAllSaysHowItWent()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, outputs);
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        QFETCH(bool, failed);
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), codes);
        QSignalSpy messages(&viewModel, &CustomScriptEditViewModel::messageRequested);
        QSignalSpy reports(&viewModel, &CustomScriptEditViewModel::executionReported);
        hl::test::waitFor(viewModel.executeAllCells(), 60000);
        for (int i = 0; i < codes.size(); ++i) {
            // An unset value and an empty text are treated alike here, so "" in the columns stands
            // for both.
            QCOMPARE(viewModel.cell(i).output.value_or(QString()), outputs[i]);
            QCOMPARE(viewModel.cell(i).error.value_or(QString()), errors[i]);
            // A failed cell gets a run time as well; blank cells are the ones that have none.
            QCOMPARE(viewModel.cell(i).lastRun.has_value(), !codes[i].trimmed().isEmpty());
            QVERIFY(!viewModel.cell(i).isExecuting);
        }
        // One message for the whole run, not one for each cell.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].value<hl::Notice>().text, message);
        QCOMPARE(messages[0][0].value<hl::Notice>().severity == hl::Severity::Failure, failed);
        // Each cell that ran is reported once, and blank ones are not reported: the row "all run"
        // has three cells but gives two reports.
        qsizetype ran = 0;
        for (const QString &code : std::as_const(codes))
            ran += code.trimmed().isEmpty() ? 0 : 1;
        QCOMPARE(reports.size(), ran);
        hl::test::waitFor(viewModel.closeSession());
    }

    void keepsAtLeastOneCell()
    {
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), {});
        // An empty list of codes still gives one cell, with no code in it.
        QCOMPARE(viewModel.getCurrentCells(), QStringList{QString()});
        // The last cell is refused. Once a second one exists, the same call with the same index
        // succeeds, and the new cell moves up to index 0, where it is protected in turn.
        QVERIFY(!viewModel.removeCell(0));
        viewModel.onCreateNewCell(QStringLiteral("print(2)"));
        QVERIFY(viewModel.removeCell(0));
        QCOMPARE(viewModel.getCurrentCells(), QStringList{QStringLiteral("print(2)")});
        QVERIFY(!viewModel.removeCell(0));
    }

    void movingACellClearsEveryResult()
    {
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), {"print(1)", "print(2)"});
        hl::test::waitFor(viewModel.executeCell(0), 60000);
        QCOMPARE(viewModel.cell(0).output, QStringLiteral("1\n"));
        // Made after the run, so the first message it records is that of the move.
        QSignalSpy messages(&viewModel, &CustomScriptEditViewModel::messageRequested);
        viewModel.moveCell(0, 1);
        QCOMPARE(viewModel.getCurrentCells(), (QStringList{"print(2)", "print(1)"}));
        // The cell that had printed 1 is now at index 1. Its result must be gone, as results
        // depend on the order in which the cells ran.
        QVERIFY(!viewModel.cell(1).output && !viewModel.cell(1).lastRun);
        // value(0) gives an empty value when no message came, so the comparison fails properly
        // instead of reading past the end of the list.
        QCOMPARE(messages.value(0).value(0).value<hl::Notice>().text,
                 QStringLiteral("Cell order changed. Previous execution results cleared."));
        hl::test::waitFor(viewModel.closeSession());
    }

    void resultGoesToTheCellWhereverItMoved()
    {
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(),
                                            {"import time\ntime.sleep(0.5)\nprint('slow')", "print('b')"});
        // With the session already running, the half second of sleep is what the move below falls
        // into, not the start of Python.
        hl::test::waitFor(viewModel.startSession(), 60000);
        // Not waited for yet. The cell is marked as executing before the call returns, which the
        // next line checks without running the event loop.
        auto running = viewModel.executeCell(0);
        QVERIFY(viewModel.cell(0).isExecuting);
        viewModel.moveCell(0, 1);
        hl::test::waitFor(std::move(running), 60000);
        // The result follows the cell and not the index it had at the start: "slow" lands at index
        // 1, and the cell now at index 0 stays without output. The clearing done by the move does
        // not cost the running cell its result.
        QCOMPARE(viewModel.cell(1).output, QStringLiteral("slow\n"));
        QVERIFY(!viewModel.cell(0).output);
        hl::test::waitFor(viewModel.closeSession());
    }

    void executesCodeForTheAssistant_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("failed");
        QTest::newRow("printed") << "print('hi')"
                                 << "hi\n"
                                 << false;
        QTest::newRow("silent") << "y = 2" << noOutput << false;
        // The prefix comes twice: the session's error text already begins with "Error: ", as the
        // cells show it, and the answer puts another in front. The quotes are Python's own, from
        // the way it prints a KeyError.
        QTest::newRow("raises") << "raise KeyError('k')"
                                << "Error: Error: 'k'" << true;
        // The option in the command is what gets it refused. This text carries the prefix once.
        QTest::newRow("refused pip")
            << "pip install --index-url=http://127.0.0.1:9/simple y"
            << "Error: Refused pip command: only \"pip install NAME\" or \"pip install "
               "NAME==VERSION\" is accepted (no options, URLs or paths)"
            << true;
    }

    void executesCodeForTheAssistant()
    {
        QFETCH(QString, code);
        QFETCH(QString, answer);
        QFETCH(bool, failed);
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), {});
        QSignalSpy reports(&viewModel, &CustomScriptEditViewModel::executionReported);
        // Failures come back as the answer's text too, so the caller always has something to hand
        // on.
        QCOMPARE(hl::test::waitFor(viewModel.onExecuteCode(code), 60000), answer);
        QCOMPARE(reports.size(), 1);
        const auto report = reports[0][0].value<ExecutionResult>();
        // The index -1 marks code that belongs to no cell.
        QCOMPARE(report.cellIndex, -1);
        QCOMPARE(report.code, code);
        QCOMPARE(viewModel.lastError().has_value(), failed);
        // Running code this way leaves the cells alone; the single empty one is still all there
        // is.
        QCOMPARE(viewModel.getCurrentCells(), QStringList{QString()});
        hl::test::waitFor(viewModel.closeSession());
    }

    void restartClearsVariablesAndResults()
    {
        // z is set before the division fails, so it exists in the old session, and its absence
        // later proves that the session is a new one.
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), {"z = 5\n1/0"});
        hl::test::waitFor(viewModel.executeCell(0), 60000);
        QVERIFY(viewModel.cell(0).error && viewModel.lastError());
        QSignalSpy messages(&viewModel, &CustomScriptEditViewModel::messageRequested);
        hl::test::waitFor(viewModel.restartSession(), 60000);
        QVERIFY(!viewModel.cell(0).error && !viewModel.cell(0).lastRun && !viewModel.lastError());
        QCOMPARE(messages.value(0).value(0).value<hl::Notice>().text,
                 QStringLiteral("Python session restarted. All variables cleared."));
        // Asks the new session itself, since the cleared results would look the same if the old
        // child were still running.
        QCOMPARE(hl::test::waitFor(viewModel.onExecuteCode(QStringLiteral("print('z' in globals())")), 60000),
                 QStringLiteral("False\n"));
        hl::test::waitFor(viewModel.closeSession());
    }

    // The new child of a restart does not start (its interpreter ends at once): the editor says so in
    // red, never that the session was restarted.
    void restartSaysWhenTheNewChildDoesNotStart()
    {
        // An environment of its own, copied from the shared one: this test breaks its interpreter.
        QTemporaryDir folder;
        QVERIFY(hl::test::copySharedEnvironmentInto(folder.path()));
        hl::VirtualEnvironmentManager manager(folder.path());
        const auto environment = hl::test::waitFor(manager.getVirtualEnvironment(), environmentWaitMs);
        {
            // The view model has a block of its own, so that its session is closed and it is
            // destroyed before the manager cleans up the environment it uses.
            CustomScriptEditViewModel viewModel(manager, {"z = 5"});
            // This run needs the interpreter intact. It is replaced only afterwards, so the
            // session is known to have worked and just the restart fails.
            hl::test::waitFor(viewModel.executeCell(0), 60000);
            QVERIFY(!viewModel.cell(0).error);
            QVERIFY(hl::test::replaceWithFailingProgram(environment->getPythonExecutablePath()));
            QSignalSpy messages(&viewModel, &CustomScriptEditViewModel::messageRequested);
            hl::test::waitFor(viewModel.restartSession(), 60000);
            // Exactly one message, which also rules out a success message beside the error.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().value(0).value<hl::Notice>().text.startsWith(
                         QStringLiteral("Error restarting Python session: ")),
                     qPrintable(messages.first().value(0).value<hl::Notice>().text));
            QCOMPARE(messages.first().value(0).value<hl::Notice>().severity, hl::Severity::Failure);
            hl::test::waitFor(viewModel.closeSession());
        }
        hl::test::waitFor(manager.cleanup(), environmentWaitMs);
    }

    // A pip cell says it is installing while pip runs, and then why it failed.
    void aPipCellSaysItIsInstalling()
    {
        // pip takes these variables as its settings. The index is a local address instead of the
        // public one, and no retries keep the failure quick. They must be set before the cell
        // runs.
        qputenv("PIP_INDEX_URL", "http://127.0.0.1:9/simple/");
        qputenv("PIP_RETRIES", "0");
        CustomScriptEditViewModel viewModel(sharedEnvironmentManager(), {"pip install hl-missing-tool"});
        auto run = viewModel.executeCell(0);
        // The notice is there as soon as the call returns, before pip has ended. It sits in the
        // cell's output, so it has to be taken away again when the error comes, which is checked
        // after the run.
        QCOMPARE(viewModel.cell(0).output, std::optional<QString>(QStringLiteral("Installing hl-missing-tool...")));
        QVERIFY(viewModel.cell(0).isExecuting);
        hl::test::waitFor(std::move(run), environmentWaitMs);
        // The variables hold for the whole test program, so they are removed once pip has ended;
        // otherwise later tests would run with them.
        qunsetenv("PIP_INDEX_URL");
        qunsetenv("PIP_RETRIES");
        QVERIFY(!viewModel.cell(0).output);
        // Looks for the package's name alone, because the rest of the wording is pip's.
        QVERIFY(viewModel.cell(0).error.value_or(QString()).contains(QStringLiteral("hl-missing-tool")));
        hl::test::waitFor(viewModel.closeSession());
    }
};

HL_REGISTER_TEST(CustomScriptEditViewModelTest);

#include "tst_custom_script_edit_view_model.moc"
