/*
 * Runs scripts through the scenario page's run view model against a real Python session and checks
 * what the user gets to see. A case builds a page, hands script nodes to the run and waits for it;
 * results, messages, progress steps, the overlay and the dialogs are then compared. Cells of one
 * run share the session's globals, which is how later cells read earlier variables and how a case
 * can tell whether code has run. Where a case must act in the middle of a run, it keeps the task,
 * polls for the moment it needs, and only then waits for the end.
 */
#include "base/async/spawn.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/python_variables_controller.h"
#include "features/automation/view_models/python_variables_state.h"
#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/views/package_install_progress.h"
#include "features/automation/views/python_variables_overlay.h"
#include "features/automation/views/scenario_run_results_dialog.h"
#include "features/automation/views/scenario_run_view.h"
#include "features/automation/views/script_result_cards_model.h"
#include "run_user.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/theme_colors.h"

#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <memory>

using hl::PythonSession;
using hl::ScenarioRunViewModel;
using hl::ScriptNode;
using hl::ScriptResult;
using hl::test::RunUser;

namespace {

// The limit for a single wait, not for a whole case. It is shorter than the 600 second sleep used
// below, so a run that failed to notice its killed child would time out instead of passing late.
constexpr int runWaitMs = 120000;

using Nodes = QList<std::shared_ptr<ScriptNode>>;

// A script with those cells, written by `owner` (by nobody when none).
std::shared_ptr<ScriptNode> script(const QString &name, const QStringList &cells,
                                   const std::optional<QString> &owner)
{
    auto node = std::make_shared<ScriptNode>(name, name);
    // The run picks its scripts by this flag: a node without it is passed over and leaves no
    // result, as the `other` node in summariesSayWhatHappened shows.
    node->isCustomScript = true;
    node->customScriptCells = cells;
    node->userId = owner;
    return node;
}

// The scenario page as far as a run goes: its global session, the overlay in a page, the run and what
// the run shows, for a signed-in user.
struct RunPage
{
    explicit RunPage(const QString &userName = QStringLiteral("alice"))
        : user(userName)
        , session(hl::test::sharedEnvironmentManager(), hl::PythonSessionKind::Global)
        , variables(session)
        , overlay(new hl::PythonVariablesOverlay(variables, &page))
        , run(user.providers(), session, variables)
        , view(new hl::ScenarioRunView(run, &page))
        , messages(&run, &ScenarioRunViewModel::messageRequested)
        , progress(&run, &ScenarioRunViewModel::progressShown)
    {
        page.resize(1000, 700);
        overlay->move(16, 16);
        // Shown at once, because the visibility checks on the overlay, the progress box and the
        // dialogs' question depend on a page that is itself visible.
        page.show();
    }

    // Closing happens in the body, before any member is destroyed, so the run, the view and the
    // controller are still there while the session ends.
    ~RunPage() { hl::test::waitFor(session.close(), runWaitMs); }

    // A script the page's user wrote.
    std::shared_ptr<ScriptNode> script(const QString &name, const QStringList &cells) const
    {
        // The leading colons are needed: inside this struct the plain name finds this method,
        // which hides the free function of the same name.
        return ::script(name, cells, user.id());
    }

    void execute(const Nodes &nodes) { hl::test::waitFor(run.executeScripts(nodes), runWaitMs); }

    hl::Notice lastNotice() const
    {
        // With no message yet, a default notice is returned, since asking an empty spy for its
        // last entry is not allowed. A text comparison then fails in the normal way.
        return messages.isEmpty() ? hl::Notice() : messages.last().at(0).value<hl::Notice>();
    }
    QString lastMessage() const { return lastNotice().text; }
    bool lastMessageFailed() const { return lastNotice().severity == hl::Severity::Failure; }

    QString evaluate(const QString &code)
    {
        // Goes straight to the session and not through the run, so it leaves the run's results and
        // messages alone. Trimming removes the newline that print adds, and "False False" can be
        // compared as it is.
        return hl::test::waitFor(session.execute(code), runWaitMs).output.trimmed();
    }

    // The order of these members is the order in which they are built, and it matters: the run
    // takes the user's providers, the session and the controller; the overlay and the view are
    // children of the page; the spies connect to the run. Moving one above something it takes
    // would hand it an object that does not exist yet.
    RunUser user;
    PythonSession session;
    hl::PythonVariablesController variables;
    QWidget page;
    hl::PythonVariablesOverlay *overlay;
    ScenarioRunViewModel run;
    hl::ScenarioRunView *view;
    QSignalSpy messages;
    QSignalSpy progress;
};

QStringList names(const QList<ScriptResult> &results)
{
    QStringList found;
    for (const ScriptResult &result : results)
        found.append(result.scriptName);
    return found;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the entries that differ. QtTest frees the returned text with
// delete[], so it has to come from qstrdup and must not point into a temporary.
template<>
char *toString(const ScriptResult &result)
{
    return qstrdup(
        qPrintable(QStringLiteral("{%1 | %2 | %3}").arg(result.scriptName, result.output, result.error)));
}
} // namespace QTest

class ScenarioRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        hl::test::waitFor(hl::test::sharedEnvironmentManager().getVirtualEnvironment(),
                          hl::test::environmentWaitMs);
    }

    // QtTest calls this before each test function and again for each data row, so every row can
    // create its users under the same names as the row before.
    void init() { hl::test::LocalBackend::instance().reset(); }

    // Scripts run in the order given, sharing one session: C reads what A and B set. The overlay then
    // lists the variables, and the results dialog shows every entry until its close button clears them.
    void runsScriptsInOrderAndListsTheirVariables()
    {
        RunPage page;
        const Nodes ordered{page.script(QStringLiteral("A"), {QStringLiteral("x = 6*7")}),
                            page.script(QStringLiteral("B"), {QStringLiteral("y = x + 1"), QStringLiteral("  ")}),
                            page.script(QStringLiteral("C"), {QStringLiteral("print(x, y)")})};
        page.execute(ordered);

        const QList<ScriptResult> expected{
            {QStringLiteral("A - Cell 1"), QStringLiteral("(실행 완료 - 출력 없음)"), {}},
            {QStringLiteral("A - Summary"), QStringLiteral("Executed 1 cells successfully"), {}},
            {QStringLiteral("B - Cell 1"), QStringLiteral("(실행 완료 - 출력 없음)"), {}},
            {QStringLiteral("B - Cell 2"), QStringLiteral("(빈 셀 - 건너뜀)"), {}},
            {QStringLiteral("B - Summary"), QStringLiteral("Executed 2 cells successfully"), {}},
            {QStringLiteral("C - Cell 1"), QStringLiteral("42 43\n"), {}},
            {QStringLiteral("C - Summary"), QStringLiteral("Executed 1 cells successfully"), {}},
        };
        // The blank second cell of B gets an entry of its own and is counted in the summary, which
        // says 2 cells although one was run.
        QCOMPARE(page.run.scriptResults(), expected);
        QVERIFY(page.run.showResults());
        QCOMPARE(page.lastMessage(), QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다."));
        QVERIFY(!page.lastMessageFailed());
        // One progress step per non-blank cell, counted among all of the script's cells.
        QCOMPARE(page.progress.size(), 3);
        // Entry 1 is B's first cell, as A has given entry 0. B has two cells, so the step reads
        // 1/2 and the value is 0.5, even though its second cell is blank and gives no step.
        QCOMPARE(page.progress.at(1).at(0).toString(), QStringLiteral("Executing Cell 1/2..."));
        QCOMPARE(page.progress.at(1).at(1).toDouble(), 0.5);
        QVERIFY(!page.view->progress());

        // The overlay is refreshed after the run.
        QVERIFY(hl::test::waitUntil([&] { return page.overlay->isVisible(); }, runWaitMs));
        const QList<hl::PythonVariable> listed = page.overlay->state().variables();
        QVERIFY(listed.contains(
            hl::PythonVariable{QStringLiteral("x"), QStringLiteral("int"), QStringLiteral("42")}));
        QCOMPARE(page.overlay->list()->model()->rowCount(), listed.size());

        // Started without waiting for it, since the dialog stays open until someone closes it and
        // the test has to do that itself. The dialog is looked up again on each poll until it is
        // there and visible.
        hl::spawn(page.view->_showScriptResults(), QStringLiteral("results: "));
        auto *dialog = page.page.findChild<hl::ScenarioRunResultsDialog *>();
        QVERIFY(hl::test::waitUntil([&] {
            dialog = page.page.findChild<hl::ScenarioRunResultsDialog *>();
            return dialog && dialog->isVisible();
        }));
        QCOMPARE(dialog->model()->rowCount(), expected.size());
        dialog->findChild<QToolButton *>(QStringLiteral("closeResults"))->click();
        QVERIFY(page.run.scriptResults().isEmpty());
        QVERIFY(!page.run.showResults());
    }

    void summariesSayWhatHappened_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QList<ScriptResult>>("expected");
        QTest::addColumn<bool>("failed");

        // Three cells are reported although the middle one is blank: skipped cells count as
        // executed in the summary and do not make the script fail.
        QTest::newRow("all succeed") << QStringList{"a = 1", "", "print(a)"}
                                     << QList<ScriptResult>{{"S - Cell 1", "(실행 완료 - 출력 없음)", ""},
                                                            {"S - Cell 2", "(빈 셀 - 건너뜀)", ""},
                                                            {"S - Cell 3", "1\n", ""},
                                                            {"S - Summary", "Executed 3 cells successfully",
                                                             ""}}
                                     << false;
        // An exception ends only its own cell. The session lives on with its variables, so the
        // third cell can still print the `a` set by the first, and the summary counts 1 failure
        // among 3.
        QTest::newRow("the second raises, the third still runs")
            << QStringList{"a = 1", "1/0", "print(a)"}
            << QList<ScriptResult>{{"S - Cell 1", "(실행 완료 - 출력 없음)", ""},
                                   {"S - Cell 2", "", "Error: division by zero"},
                                   {"S - Cell 3", "1\n", ""},
                                   {"S - Summary", "Executed 3 cells: 1 failed",
                                    "Some cells had errors - check individual cell results above"}}
            << true;
        QTest::newRow("a pip line is Python syntax here")
            << QStringList{"pip install requests"}
            << QList<ScriptResult>{{"S - Cell 1", "", "Error: invalid syntax (<string>, line 1)"},
                                   {"S - Summary", "Executed 1 cells: 1 failed",
                                    "Some cells had errors - check individual cell results above"}}
            << true;
        // A script without cells still gets its summary line, and counts as a success.
        QTest::newRow("no cells") << QStringList{}
                                  << QList<ScriptResult>{{"S - Summary", "Executed 0 cells successfully", ""}}
                                  << false;
    }

    // A cell that raises is a failure of its script, never "executed successfully", and the run ends
    // with a failure message instead of the all-good one.
    void summariesSayWhatHappened()
    {
        QFETCH(QStringList, cells);
        QFETCH(QList<ScriptResult>, expected);
        QFETCH(bool, failed);
        RunPage page;
        auto other = std::make_shared<ScriptNode>(QStringLiteral("other"), QStringLiteral("not a script"));
        // The node that is not a script goes first: it must add no entry and must not keep the
        // script behind it from running.
        page.execute({other, page.script(QStringLiteral("S"), cells)});
        QCOMPARE(page.run.scriptResults(), expected);
        QCOMPARE(page.lastMessageFailed(), failed);
        QCOMPARE(page.lastMessage() == QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다."), !failed);
    }

    // A child killed while a cell runs: the cell reports it, the run stops there (what follows would
    // run without the variables it builds on), and the next run starts a fresh child.
    void aKilledChildStopsTheRunAndTheNextRunStartsAFreshOne()
    {
        RunPage page;
        const Nodes ordered{page.script(QStringLiteral("Slow"), {QStringLiteral("marker = 1"),
                                                            QStringLiteral("import time\ntime.sleep(600)"),
                                                            QStringLiteral("print('after')")}),
                            page.script(QStringLiteral("Later"), {QStringLiteral("print('later')")})};
        // The task is kept and not waited for, so that the test can kill the child while the
        // second cell is running.
        auto task = page.run.executeScripts(ordered);
        // Each non-blank cell gives one step, so the second step means that the run has reached
        // the sleeping cell.
        QVERIFY(hl::test::waitUntil([&] { return page.progress.size() == 2; }, runWaitMs));
        QVERIFY(
            hl::test::waitUntil([&] { return page.view->progress() && page.view->progress()->isVisible(); }));
        // The bar counts in thousandths and drops the fraction: cell 2 of 3 is 0.6667, which gives
        // 666.
        QCOMPARE(page.view->progress()->barValue(), 666);
        const qint64 killed = page.session.processId();
        // This check has to come before the kill: a process id of 0 would send the signal to the
        // test program's own process group.
        QVERIFY(killed > 0);
        ::kill(pid_t(killed), SIGKILL);
        hl::test::waitFor(std::move(task), runWaitMs);

        const QList<ScriptResult> results = page.run.scriptResults();
        // Neither the third cell nor the script "Later" leaves an entry, not even a skipped one,
        // while the stopped script still gets its summary.
        QCOMPARE(names(results), (QStringList{"Slow - Cell 1", "Slow - Cell 2", "Slow - Summary"}));
        QVERIFY2(results.at(1).error.startsWith(QStringLiteral("Error executing Cell 2: ")),
                 qPrintable(results.at(1).error));
        QVERIFY2(results.at(1).error.contains(QStringLiteral("the next run starts a new one")),
                 qPrintable(results.at(1).error));
        QCOMPARE(results.at(2).output, QStringLiteral("Stopped after cell 2 of 3: the Python session ended"));
        QCOMPARE(results.at(2).error, results.at(1).error);
        QVERIFY(page.lastMessageFailed());
        QVERIFY(page.lastMessage().startsWith(QStringLiteral("스크립트 실행 중 오류가 발생했습니다: ")));
        // The dead session is not replaced when the run stops; the next execute below brings up
        // the new child.
        QVERIFY(!page.session.isActive());
        QVERIFY(!page.view->progress());

        // The first run set `marker` before the kill. Its absence here shows that the globals are
        // new, and the changed process id confirms that the child is too.
        page.execute({page.script(QStringLiteral("Again"), {QStringLiteral("print('marker' in globals())")})});
        QCOMPARE(page.run.scriptResults().first().output, QStringLiteral("False\n"));
        QVERIFY(page.session.processId() != killed);
        QCOMPARE(page.lastMessage(), QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다."));
    }

    void hiddenCodeRunsOnlyWhenAccepted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("ownedByBob");
        QTest::addColumn<QString>("author");
        QTest::newRow("bob's, declined") << false << true << "bob";
        QTest::newRow("bob's, accepted") << true << true << "bob";
        QTest::newRow("nobody's, declined") << false << false << "an unknown author";
        QTest::newRow("nobody's, accepted") << true << false << "an unknown author";
    }

    // A script whose code is hidden from this user (another user's view-only script, or one without an
    // owner, which is nobody's and so not the user's) runs only after the user agreed; a refusal stops
    // the run before anything, the user's own scripts included, has run.
    void hiddenCodeRunsOnlyWhenAccepted()
    {
        QFETCH(bool, accept);
        QFETCH(bool, ownedByBob);
        QFETCH(QString, author);
        RunUser bob(QStringLiteral("bob"));
        RunPage page;
        // Calls the free function, not the page's method, because the owner has to be someone
        // other than the page's user. Without an owner the question names "an unknown author"
        // instead.
        auto hidden = script(QStringLiteral("Secret"), {QStringLiteral("secret_ran = True\nprint('secret')")},
                             ownedByBob ? std::optional<QString>(bob.id()) : std::nullopt);
        hidden->isPublic = true;
        hidden->shareLevel = QStringLiteral("view_only");
        auto own = page.script(QStringLiteral("Mine"), {QStringLiteral("mine_ran = True")});

        // The user's own script comes first on purpose. If the run asked only on reaching the
        // hidden one, "Mine" would already have run by the time of the refusal.
        auto task = page.run.executeScripts({own, hidden});
        QMessageBox *question = nullptr;
        // The run is held up at the question, so waiting for the task before answering would never
        // end. The box is searched for until it is visible.
        QVERIFY(hl::test::waitUntil(
            [&] {
                question = page.page.findChild<QMessageBox *>(QStringLiteral("hiddenCodeQuestion"));
                return question && question->isVisible();
            },
            runWaitMs));
        QVERIFY2(question->text().contains(QStringLiteral("\"Secret\" by ") + author),
                 qPrintable(question->text()));
        QVERIFY(question->text().contains(QStringLiteral("run on this computer")));
        if (accept)
            question->accept();
        else
            question->reject();
        hl::test::waitFor(std::move(task), runWaitMs);

        if (!accept) {
            QVERIFY(page.run.scriptResults().isEmpty());
            QVERIFY(page.lastMessageFailed());
            QVERIFY2(page.lastMessage().contains(QStringLiteral("Nothing was run")),
                     qPrintable(page.lastMessage()));
            QVERIFY(!hidden->hiddenCodeAccepted);
            // The results list alone would not prove that nothing ran, so the session is asked
            // whether either script has left its marker.
            QCOMPARE(
                page.evaluate(QStringLiteral("print('mine_ran' in globals(), 'secret_ran' in globals())")),
                QStringLiteral("False False"));
            return;
        }
        QCOMPARE(names(page.run.scriptResults()),
                 (QStringList{"Mine - Cell 1", "Mine - Summary", "Secret - Cell 1", "Secret - Summary"}));
        // Entry 2 is the hidden script's only cell, after the two entries of "Mine". The output
        // keeps the newline from print.
        QCOMPARE(page.run.scriptResults().at(2).output, QStringLiteral("secret\n"));
        QVERIFY(hidden->hiddenCodeAccepted);
        // Once agreed to, the node is not asked about again.
        page.execute({hidden});
        // The run above ended with nobody there to answer, so it cannot have been waiting for a
        // second agreement.
        QVERIFY(!page.page.findChild<QMessageBox *>(QStringLiteral("hiddenCodeQuestion")));
        QCOMPARE(names(page.run.scriptResults()), (QStringList{"Secret - Cell 1", "Secret - Summary"}));
    }

    // Pictures for a person to look at: the overlay on the canvas, the results with an error unfolded,
    // and the progress box.
    void picturesTheResultsAndTheOverlay()
    {
        RunPage page;
        QPalette dark = page.page.palette();
        dark.setColor(QPalette::Window, hl::theme::canvasDark);
        page.page.setPalette(dark);
        page.page.setAutoFillBackground(true);
        // One script with three cells gives four results: rows 0 to 2 for the cells, the last of
        // them an error, and row 3 for the summary.
        page.execute(
            {page.script(QStringLiteral("Report"),
                    {QStringLiteral("greeting = '안녕하세요, 세상'\nitems = list(range(40))"),
                     QStringLiteral("total = sum(items)\nprint('total:', total)"), QStringLiteral("1/0")})});
        QVERIFY(hl::test::waitUntil([&] { return page.overlay->isVisible(); }, runWaitMs));
        // The helper returns a description of what is wrong with the picture; an empty text means
        // that it passed.
        QString problem =
            hl::test::checkedScreenshot(page.page, QStringLiteral("scenario_variables_overlay.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        hl::spawn(page.view->_showScriptResults(), QStringLiteral("results: "));
        hl::ScenarioRunResultsDialog *dialog = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            dialog = page.page.findChild<hl::ScenarioRunResultsDialog *>();
            return dialog && dialog->isVisible();
        }));
        QCOMPARE(dialog->size(), QSize(800, 560));
        for (const int row : {1, 2, 3}) {
            QListView *list = dialog->list();
            // The position is worked out anew for each row, because unfolding one card can push
            // those below it down.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 0)).center());
        }
        QVERIFY(dialog->model()->index(3, 0).data(hl::ScriptResultCardsModel::ExpandedRole).toBool());
        problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("scenario_results_dialog.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The close button clears the results, as runsScriptsInOrderAndListsTheirVariables checks;
        // rejecting the dialog only closes it.
        dialog->reject();
        // Closed without its close button, the results stay.
        QVERIFY(page.run.showResults());

        // Built by hand, because the run's own box is gone once the run has ended. Cell 2 of 4 is
        // 0.5, which the bar shows as 500.
        hl::PackageInstallProgress progress(QStringLiteral("Executing Cell 2/4..."), 0.5,
                                            QStringLiteral("Executing..."), &page.page);
        progress.show();
        QCOMPARE(progress.barValue(), 500);
        problem = hl::test::checkedScreenshot(progress, QStringLiteral("scenario_run_progress.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(ScenarioRunTest);

#include "tst_scenario_run.moc"
