/*
 * Runs the scenario page as a user would and checks the outcome: scripts added and wired on the
 * canvas, dialogs and menus, a return to the page, a run in Python, saves to the cloud and
 * restarts of the session. Tests without a signed-in user open a Page, which brings its own
 * container; those that run a scenario or save to the cloud reset the local backend, create a
 * ScriptsUser and open the page over that user's container. Widgets are found by object name or
 * type, and results that arrive through the event loop are awaited with waitUntil before they are
 * compared.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/node_placement.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/services/python_session.h"
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/view_models/python_variables_state.h"
#include "features/automation/view_models/scenario_run_view_model.h"
#include "features/automation/view_models/script_cloud_save_view_model.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/automation/views/python_variables_overlay.h"
#include "features/automation/views/scenario_page_tools.h"
#include "features/automation/views/script_node_menu.h"
#include "features/automation/views/script_preview_dialog.h"
#include "features/automation/views/script_save_dialog.h"
#include "features/automation/views/script_tree_view.h"
#include "scenario_page_driver.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/automation/shared_environment.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

using hl::NewScenarioScreen;
using hl::ScriptNode;
using hl::ScriptTreeView;

namespace {

// A minute, for waits that depend on a Python child or on the removal of its environment.
constexpr int pythonWaitMs = 60000;

// The page over a container of its own.
struct OwnProviders
{
    hl::ProviderContainer providers;
};

// The order of the bases matters. OwnProviders comes first, so the container exists when the
// driver's constructor receives it and is still there while the driver's destructor takes the page
// down. As a member of Page it would be built too late, because bases are constructed before
// members.
struct Page : OwnProviders, hl::test::ScenarioPageDriver
{
    Page() : ScenarioPageDriver(providers) {}

    // Searches the whole window, not just the page. The result is null as long as no bar is there,
    // which is what the waits on it rely on.
    QWidget *messageBar() const
    {
        return screen->window()->findChild<QWidget *>(QStringLiteral("messageBar"));
    }
};

} // namespace

// The tests share no members: each builds its page as a local variable. A failing QVERIFY or
// QCOMPARE returns from the slot, so the driver's destructor still runs and waits for the
// environment to be removed.
class NewScenarioScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Goes the whole way by mouse: two scripts through the editor, an edge between them, then the
    // reverse edge, which has to be refused.
    void addsScriptsThroughTheEditorAndConnectsThem()
    {
        Page page;
        ScriptTreeView *canvas = page.canvas();
        QVERIFY(page.viewModel().rootNode().children.isEmpty());
        // The empty canvas offers one add button in its middle, in view at first.
        const QPoint add = page.onCanvas(canvas->addButtonRect().center());
        QVERIFY(canvas->rect().contains(add));

        QVERIFY(page.choose(add, QStringLiteral("makeCustomScript")));
        QVERIFY(page.writeScript(QStringLiteral("Load"), QStringLiteral("x = 6*7")));
        QCOMPARE(page.viewModel().rootNode().children.size(), 1);
        const auto load = page.viewModel().rootNode().children.at(0);
        QCOMPARE(load->name, QStringLiteral("Load"));
        QCOMPARE(load->customScriptCells, QStringList{QStringLiteral("x = 6*7")});
        QVERIFY(load->isCustomScript);

        // A node's own menu makes the next script.
        QVERIFY(page.choose(page.centreOf(load), QStringLiteral("makeCustomScript")));
        QVERIFY(page.writeScript(QStringLiteral("Report"), QStringLiteral("print(x)")));
        QCOMPARE(page.viewModel().rootNode().children.size(), 2);
        const auto report = page.viewModel().rootNode().children.at(1);
        // Edges are stored as ids, so two nodes with the same id could not be told apart.
        QVERIFY(report->id != load->id);

        auto *connect = page.screen->findChild<QPushButton *>(QStringLiteral("connectNodes"));
        QCOMPARE(connect->text(), QStringLiteral("Connect Nodes"));
        // The same button enters and leaves connect mode, and its text shows which comes next.
        // While the mode is on, a click on a node picks an end of an edge instead of opening the
        // node's menu.
        connect->click();
        QCOMPARE(connect->text(), QStringLiteral("Exit Connect"));
        page.click(page.centreOf(load));
        QVERIFY(hl::test::waitUntil([&] { return page.viewModel().connectionSource() == load; }));
        page.click(page.centreOf(report));
        // Comparing the whole list also proves that no second edge was added.
        QVERIFY(hl::test::waitUntil([&] { return load->connections == QStringList{report->id}; }));
        QCOMPARE(report->previousConnections, QStringList{load->id});
        // The source is cleared once the edge exists, while the mode stays on, so the next click
        // picks a new source.
        QVERIFY(!page.viewModel().connectionSource());

        // The edge back would close a cycle: refused with the red bar, nothing changes.
        page.click(page.centreOf(report));
        QVERIFY(hl::test::waitUntil([&] { return page.viewModel().connectionSource() == report; }));
        page.click(page.centreOf(load));
        QVERIFY(hl::test::waitUntil([&] { return page.messageBar(); }));
        QWidget *bar = page.messageBar();
        // The bar was found by its object name alone, so the cast relies on that name belonging to
        // a MessageBar.
        QCOMPARE(static_cast<hl::MessageBar *>(bar)->text(),
                 QStringLiteral("Cannot create connection: would create a cycle"));
        QCOMPARE(static_cast<hl::MessageBar *>(bar)->colour(), hl::theme::messageRed);
        // Both ends are checked, since an edge is recorded in two lists: Report must have gained
        // no outgoing edge and Load no incoming one.
        QVERIFY(report->connections.isEmpty());
        QVERIFY(load->previousConnections.isEmpty());
        // A refusal also ends the pending connection, so the next click starts afresh.
        QVERIFY(!page.viewModel().connectionSource());
    }

    // A node's code preview lies over the page: a press on it keeps it open, a press beside it
    // dismisses it as its close button would, without opening the editor.
    void aPressBesideTheCodePreviewDismissesIt()
    {
        Page page;
        auto node = std::make_shared<ScriptNode>(QStringLiteral("n0"), QStringLiteral("Fetch prices"));
        node->isCustomScript = true;
        node->customScriptCells = {QStringLiteral("print(1)")};
        node->position = QPointF(1900, 1300);
        page.viewModel().loadTemplateNodes({node});
        // At scale 1 the offset is simply added: the node at (1900, 1300) shows at (150, 200),
        // well inside the canvas, where the click can reach it.
        page.canvas()->setTransform(1, QPointF(-1750, -1100));
        QVERIFY(page.choose(page.centreOf(node), QStringLiteral("viewCode")));
        // A QPointer turns null when its dialog is deleted, so the later wait for a null preview
        // proves that the dialog is gone and not merely hidden.
        QPointer<hl::UnifiedScriptPreviewDialog> preview;
        QVERIFY(hl::test::waitUntil([&] {
            preview = page.screen->findChild<hl::UnifiedScriptPreviewDialog *>();
            return preview && preview->isVisible();
        }));
        auto *barrier = page.screen->findChild<QWidget *>(QStringLiteral("dialogBarrier"));
        QVERIFY(barrier && barrier->isVisible());

        // Four pixels below the dialog's top edge, which is still inside the dialog.
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(preview->width() / 2, 4));
        QVERIFY(preview && preview->isVisible());

        // The barrier's top left corner, away from the dialog.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(hl::test::waitUntil([&] { return !preview; }));
        QVERIFY(!page.screen->findChild<hl::CustomScriptEditPanel *>());
        // Dismissing the preview must also leave the page usable again.
        QVERIFY(page.screen->isEnabled());
    }

    void picturesAScenarioWithItsEdges()
    {
        Page page;
        hl::ScriptNodes nodes;
        const QList<QPointF> places{{1900, 1300}, {2150, 1200}, {2150, 1420}, {2420, 1300}};
        const QStringList names{"Fetch prices", "Clean rows", "Chart", "주간 보고서"};
        for (int i = 0; i < names.size(); ++i) {
            auto node = std::make_shared<ScriptNode>(QStringLiteral("n%1").arg(i), names[i]);
            // Only "Clean rows" is not a custom script, so the picture shows both kinds of node.
            node->isCustomScript = i != 1;
            node->position = places[i];
            nodes.append(node);
        }
        // The pairs are indexes into nodes and form a diamond: 0 leads to 1 and 2, and both lead
        // to 3. The edges are written straight into the nodes, so both lists have to be filled
        // here, as createConnection is not involved.
        for (const auto &[from, to] : QList<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}) {
            nodes[from]->addConnection(nodes[to]->id);
            nodes[to]->addPreviousConnection(nodes[from]->id);
        }
        page.viewModel().loadTemplateNodes(nodes);
        page.canvas()->setTransform(1, QPointF(-1750, -1100));
        // Connect mode with the first node tapped puts the page in the middle of making an edge
        // when the picture is taken.
        page.viewModel().toggleConnectionMode();
        page.viewModel().onNodeTap(nodes[0]);

        // An empty string means that the picture passed; otherwise the text becomes the failure
        // message. The Korean text passed in says that four nodes were loaded, so it has to change
        // along with the list of names.
        const QString problem =
            hl::test::checkedScreenshot(*page.screen, QStringLiteral("scenario_page.png"),
                                        QStringLiteral("템플릿이 로드되었습니다. 4개 노드"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void leavingThePageEndsItsSessionThenRemovesTheEnvironment()
    {
        Page page;
        // Running code first makes sure that there is a live child whose process id can be checked
        // after the page has gone.
        const hl::PythonResult result =
            hl::test::waitFor(page.viewModel().executePythonCodeInGlobalSession(QStringLiteral("print(6*7)")),
                              hl::test::environmentWaitMs);
        QCOMPARE(result.output.trimmed(), QStringLiteral("42"));
        const qint64 child = page.viewModel().globalSessionProcessId();
        QVERIFY(child > 0);
        // Asked for while the environment still exists, to have a path to watch afterwards.
        const QString environment = hl::test::waitFor(page.manager->getPythonPath());
        QVERIFY(QFileInfo::exists(environment));

        // Only the page goes. The manager and the temporary folder stay with the driver, so the
        // file that disappears below was removed because the page was left, not because the folder
        // was deleted.
        page.screen.reset();

        // Signal 0 delivers nothing and just asks whether the process exists. It is sent without
        // any further wait, so a child that outlived its environment would fail the check; so
        // would one that has exited but was not yet reaped, as its id is still taken.
        QVERIFY(hl::test::waitUntil([&] { return !QFileInfo::exists(environment); }, pythonWaitMs));
        // The child had ended before its environment went.
        QVERIFY(::kill(pid_t(child), 0) != 0);
    }

    // Another page in the rail replaces this one; coming back finds the scripts, their cells, edges
    // and places as they were, and the canvas draws them there.
    void aScenarioIsThereOnTheReturnToThePage()
    {
        Page page;
        const QPoint add = page.onCanvas(page.canvas()->addButtonRect().center());
        QVERIFY(page.choose(add, QStringLiteral("makeCustomScript")));
        QVERIFY(page.writeScript(QStringLiteral("Load"), QStringLiteral("x = 6*7")));
        const auto load = page.viewModel().rootNode().children.at(0);
        QVERIFY(page.choose(page.centreOf(load), QStringLiteral("makeCustomScript")));
        QVERIFY(page.writeScript(QStringLiteral("주간 보고서"), QStringLiteral("print(x)")));
        const auto report = page.viewModel().rootNode().children.at(1);
        QVERIFY(page.viewModel().createConnection(load, report));
        // Gives the report a place of its own, so that the later comparison covers a node the user
        // has moved.
        page.viewModel().moveNode(report->id, QPointF(40, -30));
        // A copy, taken now because viewModel() goes through the screen, which is reset below.
        const QHash<QString, QPointF> places = page.viewModel().nodePositions();

        page.screen.reset();
        // The old page's cleanup has to finish first: the new page uses the same manager and
        // folder, and a late removal could take away what it has just prepared.
        hl::test::waitFor(page.manager->cleanup(), hl::test::environmentWaitMs);
        // Built over the same container, so what comes back must have been kept outside the
        // screen.
        page.screen = std::make_unique<NewScenarioScreen>(page.providers);
        page.screen->resize(1400, 900);
        page.screen->show();

        const auto &children = page.viewModel().rootNode().children;
        QCOMPARE(children.size(), 2);
        QCOMPARE(children.at(0)->name, QStringLiteral("Load"));
        QCOMPARE(children.at(0)->customScriptCells, QStringList{QStringLiteral("x = 6*7")});
        QCOMPARE(children.at(1)->name, QStringLiteral("주간 보고서"));
        QCOMPARE(children.at(1)->customScriptCells, QStringList{QStringLiteral("print(x)")});
        // Compared with the id of the restored report, so the edge must lead to a node that is
        // really there.
        QCOMPARE(children.at(0)->connections, QStringList{children.at(1)->id});
        QCOMPARE(page.viewModel().orderedNodes().size(), 2);
        QCOMPARE(page.viewModel().nodePositions(), places);
        // Drawn where it was left: a press on the report opens its menu.
        QVERIFY(page.choose(page.centreOf(children.at(1)), QStringLiteral("makeCustomScript")));
    }

    // The app bar's "Run" takes the scripts in the order of their edges, not the order they were added
    // in: C, added first, reads what A set. "Results" then appears and the overlay lists A's variable.
    void runsTheScenarioInTheOrderOfItsEdges()
    {
        // The reset comes before the user is created, so that the user's data goes into a fresh
        // backend.
        hl::test::LocalBackend::instance().reset();
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        // Declared after alice and therefore destroyed before her, while her container still
        // exists.
        hl::test::ScenarioPageDriver page(alice.providers());
        hl::NewScenarioViewModel &scenario = page.viewModel();
        // With null as the first argument each call adds a new script. They are added as C, A, B,
        // but the values need A, B, C: x becomes 42, y becomes 43, and only then can C print both.
        // Run in the order of adding, C would fail on an undefined x.
        scenario.saveCustomScript(nullptr, QStringLiteral("C"), {QStringLiteral("print(x, y)")});
        scenario.saveCustomScript(nullptr, QStringLiteral("A"), {QStringLiteral("x = 6*7")});
        scenario.saveCustomScript(nullptr, QStringLiteral("B"), {QStringLiteral("y = x + 1")});
        // Finds a node by its name, which is unique here; an unknown name gives a null pointer.
        const auto byName = [&](const QString &name) {
            for (const std::shared_ptr<ScriptNode> &node : scenario.allNodes())
                if (node->name == name)
                    return node;
            return std::shared_ptr<ScriptNode>();
        };
        scenario.toggleConnectionMode();
        // Taps come in pairs: the first picks the source and the second the target, giving the
        // edges A to B and B to C.
        for (const auto &[from, to] : QList<std::pair<QString, QString>>{{"A", "B"}, {"B", "C"}}) {
            scenario.onNodeTap(byName(from));
            scenario.onNodeTap(byName(to));
        }
        scenario.toggleConnectionMode();
        // The button exists from the start and is merely hidden, so the test waits for it to be
        // visible, not for it to be created.
        auto *results = page.screen->findChild<QPushButton *>(QStringLiteral("Results"));
        QVERIFY(results && !results->isVisible());

        page.screen->findChild<QPushButton *>(QStringLiteral("Run"))->click();

        hl::ScenarioRunViewModel &run = page.screen->tools().run();
        // Two waits, because the button may appear while scripts are still running and the list of
        // results would then be incomplete. Waiting just for isRunning() to be false could succeed
        // before the run had begun.
        QVERIFY(hl::test::waitUntil([&] { return results->isVisible(); }, pythonWaitMs));
        QVERIFY(hl::test::waitUntil([&] { return !run.isRunning(); }, pythonWaitMs));
        QStringList summaries;
        QString lastOutput;
        // Splits the results by name: those ending in " - Summary" show the order of the scripts,
        // and of the rest the last one's output is kept, which is what C printed.
        for (const hl::ScriptResult &result : run.scriptResults()) {
            if (result.scriptName.endsWith(QLatin1String(" - Summary")))
                summaries << result.scriptName;
            else
                lastOutput = result.output;
        }
        QCOMPARE(summaries, QStringList({"A - Summary", "B - Summary", "C - Summary"}));
        // Python's print puts a space between its arguments and a line break at the end: 6*7 is
        // 42, and 42 + 1 is 43.
        QCOMPARE(lastOutput, QStringLiteral("42 43\n"));
        hl::PythonVariablesOverlay *overlay = page.screen->tools().overlay();
        QVERIFY(hl::test::waitUntil([&] { return overlay->isVisible(); }, pythonWaitMs));
        // A variable is compared by name, type and value, all three as text.
        QVERIFY(overlay->state().variables().contains(
            hl::PythonVariable{QStringLiteral("x"), QStringLiteral("int"), QStringLiteral("42")}));

        // Clearing the scenario drops its results.
        scenario.performClearScenario();
        QVERIFY(!results->isVisible());
    }

    // alice opens her stored script from the scenario in the editor and saves it to the cloud twice,
    // each time as an update of the stored script: it stays one row with the new code. While a save
    // writes, "Save to Cloud" is locked and says so.
    void saveToCloudUpdatesTheStoredScript()
    {
        hl::test::LocalBackend::instance().reset();
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        // The returned id names the stored row and is used below to read it back.
        const QString id = alice.saveScript(QStringLiteral("Prices"), {QStringLiteral("x = 1")});
        hl::test::ScenarioPageDriver page(alice.providers());
        const QList<hl::CustomScriptModel> stored =
            hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        QCOMPARE(stored.size(), 1);
        page.viewModel().addServerScript(ScriptNode::fromCustomScriptModel(stored.first()));
        const std::shared_ptr<ScriptNode> node = page.viewModel().rootNode().children.first();
        QVERIFY(page.choose(page.centreOf(node), QStringLiteral("editScript")));
        hl::CustomScriptEditPanel *panel = nullptr;
        QVERIFY(hl::test::waitUntil([&] { return (panel = page.screen->findChild<hl::CustomScriptEditPanel *>()); }));
        // Looked up before a save dialog exists: the dialog is a child of the panel and holds a
        // button with the same object name.
        auto *cloud = panel->findChild<QPushButton *>(QStringLiteral("Save to Cloud"));
        QStringList whileSaving;
        // Logs the button on each change of the saving state, with the flags as 1 or 0: "1 0
        // Saving..." means that a save is running, the button is disabled and it shows that text.
        // The connection is made after the panel was built, so that the button is read in its
        // updated state.
        QObject::connect(panel->findChild<hl::ScriptCloudSaveViewModel *>(),
                         &hl::ScriptCloudSaveViewModel::savingChanged, cloud, [&](bool saving) {
                             whileSaving << QStringLiteral("%1 %2 %3").arg(saving).arg(cloud->isEnabled()).arg(
                                 cloud->text());
                         });

        int saves = 0;
        // Two rounds, so that a script which has already been updated once is updated again.
        for (const QString &code : {QStringLiteral("x = 2"), QStringLiteral("x = 3")}) {
            ++saves;
            panel->viewModel().setCellCode(0, code);
            cloud->click();
            hl::ScriptSaveDialog *dialog = nullptr;
            QVERIFY(hl::test::waitUntil([&] {
                dialog = panel->findChild<hl::ScriptSaveDialog *>(QStringLiteral("scriptSaveDialog"));
                return dialog && dialog->isVisible();
            }));
            // Chooses to update the stored script; the row count at the end proves that no second
            // one was written.
            auto *update = dialog->findChild<QAbstractButton *>(QStringLiteral("updateExisting"));
            QVERIFY(update);
            update->click();
            // Searched under the dialog, which gives the dialog's own button and not the panel's
            // button of the same name.
            dialog->findChild<QPushButton *>(QStringLiteral("Save to Cloud"))->click();
            // Each save logs two changes, its start and its end, so the log must hold 2 entries
            // after the first round and 4 after the second. Counting from the start keeps the
            // second round from passing on the entries of the first.
            QVERIFY(hl::test::waitUntil([&] { return whileSaving.size() == 2 * saves; }));
            QVERIFY2(hl::test::storedScript(id).contains(code), qPrintable(hl::test::storedScript(id)));
        }
        // The value arrives as text, hence the comparison with "1".
        QCOMPARE(hl::test::LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.custom_scripts")),
                 QStringLiteral("1"));
        QCOMPARE(whileSaving, QStringList({"1 0 Saving...", "0 1 Save to Cloud", "1 0 Saving...",
                                           "0 1 Save to Cloud"}));
    }

    // alice's stored script is public for use only; she edits it from the scenario and updates it
    // with "Save to Cloud" without touching its sharing: it stays public for use only.
    void anUpdateKeepsTheScriptsSharing()
    {
        hl::test::LocalBackend::instance().reset();
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        // Stored as public with view_only, the sharing that has to survive the update.
        const QString id = alice.saveScript(QStringLiteral("Prices"), {QStringLiteral("x = 1")}, true,
                                            QStringLiteral("view_only"));
        hl::test::ScenarioPageDriver page(alice.providers());
        const QList<hl::CustomScriptModel> stored =
            hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        page.viewModel().addServerScript(ScriptNode::fromCustomScriptModel(stored.first()));
        const std::shared_ptr<ScriptNode> node = page.viewModel().rootNode().children.first();
        QVERIFY(page.choose(page.centreOf(node), QStringLiteral("editScript")));
        hl::CustomScriptEditPanel *panel = nullptr;
        QVERIFY(hl::test::waitUntil(
            [&] { return (panel = page.screen->findChild<hl::CustomScriptEditPanel *>()); }));
        panel->viewModel().setCellCode(0, QStringLiteral("x = 2"));
        panel->findChild<QPushButton *>(QStringLiteral("Save to Cloud"))->click();
        hl::ScriptSaveDialog *dialog = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            dialog = panel->findChild<hl::ScriptSaveDialog *>(QStringLiteral("scriptSaveDialog"));
            return dialog && dialog->isVisible();
        }));
        // No sharing control is touched between the opening of the dialog and the save, so what is
        // written is what the dialog started with.
        dialog->findChild<QAbstractButton *>(QStringLiteral("updateExisting"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("Save to Cloud"))->click();
        // The new code has to be awaited first. The row was already public and view_only before
        // the save, so checking the sharing at once would pass without any update having happened.
        QVERIFY(hl::test::waitUntil(
            [&] { return hl::test::storedScript(id).contains(QStringLiteral("x = 2")); }));
        // The stored script is read as one line with " / " between its fields, so this text
        // matches the public flag and the share level as neighbours.
        QVERIFY2(hl::test::storedScript(id).contains(QStringLiteral(" / true / view_only / ")),
                 qPrintable(hl::test::storedScript(id)));
    }

    void theNodeMenuOpensBesideItsNode_data()
    {
        QTest::addColumn<QPointF>("viewOffset");
        QTest::addColumn<bool>("onTheLeft");
        // The node at (1900, 1300) of the canvas, near the top left of the view, or near its right
        // edge, where the menu has no room on the right.
        QTest::newRow("node near the top left") << QPointF(-1750, -1200) << false;
        // 1900 - 650 = 1250: in a page 1400 wide at most 150 pixels remain to the right of the
        // node's left edge, and the node itself takes up part of them.
        QTest::newRow("node by the right edge") << QPointF(-650, -1000) << true;
    }

    // The menu of a node opens beside it, inside the window, not in the window's middle.
    void theNodeMenuOpensBesideItsNode()
    {
        QFETCH(QPointF, viewOffset);
        QFETCH(bool, onTheLeft);
        Page page;
        auto node = std::make_shared<ScriptNode>(QStringLiteral("n0"), QStringLiteral("Fetch prices"));
        node->isCustomScript = true;
        node->position = QPointF(1900, 1300);
        page.viewModel().loadTemplateNodes({node});
        page.canvas()->setTransform(1, viewOffset);
        const QRectF shown = page.canvas()->shownRectOf(*node);
        // The distances below mean something only if the node is wholly in view.
        QVERIFY(page.canvas()->rect().contains(shown.toAlignedRect()));
        page.click(page.centreOf(node));
        hl::ScriptNodeMenu *menu = nullptr;
        QVERIFY(hl::test::waitUntil([&] {
            menu = page.screen->findChild<hl::ScriptNodeMenu *>();
            return menu && menu->isVisible();
        }));
        // The node's rectangle is moved to screen coordinates, because the menu's frame geometry
        // is compared with it there.
        const QRect anchor(page.canvas()->mapToGlobal(shown.topLeft().toPoint()), shown.size().toSize());
        const QRect opened = menu->frameGeometry();
        const QString where = QStringLiteral("node (%1, %2, %3x%4), menu (%5, %6, %7x%8)")
                                  .arg(anchor.x())
                                  .arg(anchor.y())
                                  .arg(anchor.width())
                                  .arg(anchor.height())
                                  .arg(opened.x())
                                  .arg(opened.y())
                                  .arg(opened.width())
                                  .arg(opened.height());
        // QRect::right() is the last column inside the rectangle, so a menu that touches the node
        // gives 1: a node covering columns 150 to 249 and a menu starting at 250. Zero or less
        // would mean an overlap, and more than 12 that the menu is not beside its node.
        const int gap = onTheLeft ? anchor.left() - opened.right() : opened.left() - anchor.right();
        QVERIFY2(gap > 0 && gap <= 12, qPrintable(where));
        // The tops may differ by two pixels, which leaves room for the rounding of the node's
        // rectangle to whole pixels.
        QVERIFY2(qAbs(opened.top() - anchor.top()) <= 2, qPrintable(where));
        QVERIFY2(page.screen->window()->geometry().contains(opened), qPrintable(where));
        // Closes the menu without choosing an entry, so that it is not left open when the page
        // goes.
        menu->reject();
    }

    void aSavedScriptLandsInView_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("viewOffset");
        // Scale 0 is not a zoom but a mark: the test then leaves the canvas as the page opened it.
        QTest::newRow("first view") << 0.0 << QPointF();
        QTest::newRow("panned to the top left corner") << 1.0 << QPointF(-100, -100);
        QTest::newRow("panned far right and down") << 1.0 << QPointF(-3000, -1900);
        QTest::newRow("zoomed in off the middle") << 2.5 << QPointF(-3000, -2500);
    }

    // A stored script added from the saved scripts appears where the user looks, clear of the nodes
    // already there, however the canvas was panned or zoomed.
    void aSavedScriptLandsInView()
    {
        QFETCH(qreal, scale);
        QFETCH(QPointF, viewOffset);
        Page page;
        if (scale > 0)
            page.canvas()->setTransform(scale, viewOffset);
        QList<std::shared_ptr<ScriptNode>> added;
        // Three scripts in a row, none given a position here, so the later ones have to be placed
        // with the earlier ones in the way.
        for (int i = 0; i < 3; ++i) {
            auto node = std::make_shared<ScriptNode>(QStringLiteral("server_script_s%1").arg(i),
                                                     QStringLiteral("Saved %1").arg(i));
            node->isCustomScript = true;
            page.viewModel().addServerScript(node);
            added.append(node);
        }
        const QRect view = page.canvas()->rect();
        for (const auto &node : added) {
            const QPointF at = page.viewModel().nodePositions().value(node->id);
            // Both corners of the footprint are mapped, so the zoom counts: at scale 2.5 a node
            // needs 2.5 times its width and height in the view.
            const QRectF shown(page.canvas()->mapFromCanvas(at),
                               page.canvas()->mapFromCanvas(
                                   at + QPointF(hl::nodeFootprint.width(), hl::nodeFootprint.height())));
            QVERIFY2(
                QRectF(view).contains(shown),
                qPrintable(QStringLiteral("%1 at (%2, %3)").arg(node->name).arg(shown.x()).arg(shown.y())));
            // Two nodes count as clear when they are at least half a footprint apart along one
            // axis. A shift of 0.6 of the width passes even at the same height, while 0.4 of the
            // width together with 0.4 of the height fails. A node is not measured against itself,
            // as that distance is 0.
            for (const auto &other : added) {
                const QPointF apart = page.viewModel().nodePositions().value(other->id) - at;
                QVERIFY(other == node || qAbs(apart.x()) >= hl::nodeFootprint.width() / 2 ||
                        qAbs(apart.y()) >= hl::nodeFootprint.height() / 2);
            }
        }
    }

    void restartSessionSaysHowItWent_data()
    {
        QTest::addColumn<bool>("childStarts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("child starts") << true << "Python session restarted. All variables cleared."
                                      << hl::theme::messageGreen;
        // Only the beginning of the message is given, since the reason that follows the colon can
        // vary; the test therefore compares with startsWith.
        QTest::newRow("child does not start") << false << "Error restarting Python session: "
                                              << hl::theme::messageRed;
    }

    // "Restart Session" on the page tells the user whether a new session is there.
    void restartSessionSaysHowItWent()
    {
        QFETCH(bool, childStarts);
        QFETCH(QString, message);
        QFETCH(QColor, colour);
        Page page;
        // The environment has to be complete before its interpreter is replaced, and the
        // replacement has to be in place before the click below, or the restart would still find a
        // working Python.
        const auto environment =
            hl::test::waitFor(page.manager->getVirtualEnvironment(), hl::test::environmentWaitMs);
        if (!childStarts)
            QVERIFY(hl::test::replaceWithFailingProgram(environment->getPythonExecutablePath()));
        page.screen->findChild<QPushButton *>(QStringLiteral("Restart Session"))->click();
        // The first bar to appear is taken as the answer to the click.
        QVERIFY(hl::test::waitUntil([&] { return page.messageBar(); }, pythonWaitMs));
        auto *bar = static_cast<hl::MessageBar *>(page.messageBar());
        QVERIFY2(bar->text().startsWith(message), qPrintable(bar->text()));
        QCOMPARE(bar->colour(), colour);
        // The message has to match the facts: after a failed start no session may count as active.
        QCOMPARE(page.viewModel().isGlobalSessionActive(), childStarts);
    }
};

HL_REGISTER_TEST(NewScenarioScreenTest);
#include "tst_new_scenario_screen.moc"
