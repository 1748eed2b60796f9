/*
 * Follows a scenario template from one user to another through the real screens, against a local
 * backend that is reset before each test. A UserScenarioPage drives one user's page: it builds and
 * connects scripts, presses the app bar's buttons and reads nodes, edges and messages back.
 * Dialogs open on top of one another, so awaitOpened looks for each one below the object that
 * opened it. The first test saves, finds, loads and runs a template; the second writes one over
 * REST, past the app's own save, and checks what the reader is asked before its code comes in.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/view_models/new_scenario_view_model.h"
#include "features/automation/view_models/template_save_view_model.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/new_scenario_screen.h"
#include "features/automation/views/scenario_run_results_dialog.h"
#include "features/automation/views/script_node_menu.h"
#include "features/automation/views/script_result_cards_model.h"
#include "features/automation/views/script_tree_view.h"
#include "features/automation/views/template_browser_dialog.h"
#include "features/automation/views/template_cards_model.h"
#include "features/automation/views/template_preview_dialog.h"
#include "features/automation/views/template_save_dialog.h"
#include "features/automation/views/template_tab_view.h"
#include "scenario_page_driver.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/automation/shared_environment.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "support/text_contrast.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <memory>

using hl::NewScenarioScreen;
using hl::ScriptNode;
using hl::test::ScriptsUser;

namespace {

// The longest wait for a scenario run, in milliseconds: one minute. The other waits here keep the
// default of waitUntil.
constexpr int roadPythonWaitMs = 60000;

// A user's scenario page over their own container.
struct UserScenarioPage : hl::test::ScenarioPageDriver
{
    // The page works on the user's container, so the tests declare the user first, which makes it
    // outlive the page.
    explicit UserScenarioPage(ScriptsUser &user) : ScenarioPageDriver(user.providers()) {}

    // Finds the first node of that name, or none. The tests give nodes distinct names because ids
    // are not known in advance and may differ from one user to the other.
    std::shared_ptr<ScriptNode> node(const QString &name) const
    {
        for (const std::shared_ptr<ScriptNode> &node : viewModel().rootNode().children)
            if (node->name == name)
                return node;
        return nullptr;
    }

    // This overload hides the driver's own centreOf, which takes a node, so that one has to be
    // called by its full name.
    QPoint centreOf(const QString &name) const { return ScenarioPageDriver::centreOf(node(name)); }

    QPushButton *appBarButton(const QString &text) const { return screen->findChild<QPushButton *>(text); }

    // Clicks a node (or the add button), makes a script from its menu, writes it in the editor panel and
    // saves it.
    bool addScript(QPoint at, const QString &name, const QString &code) const
    {
        // Stops at the first step that fails. The last check makes sure that the script really
        // became a node of the scenario, not just that the editor accepted it.
        return choose(at, QStringLiteral("makeCustomScript")) && writeScript(name, code) && node(name);
    }

    // Draws the edge from one node to another in connect mode.
    bool connectNodes(const QString &from, const QString &to) const
    {
        // Edges are stored as ids, so the target's id is fetched first. Both nodes must exist, and
        // connect mode must already be on.
        const QString target = node(to)->id;
        click(centreOf(from));
        // Clicking the target before the source is registered would make the target the source, so
        // the first click is waited for.
        if (!hl::test::waitUntil([&] { return viewModel().connectionSource() == node(from); }))
            return false;
        click(centreOf(to));
        return hl::test::waitUntil([&] { return node(from)->connections.contains(target); });
    }

    bool showsMessage(const QString &text) const
    {
        // The search covers the whole window, since a bar need not be a child of the screen, and
        // there may be several at once. The text must match in full.
        for (const hl::MessageBar *bar : screen->window()->findChildren<hl::MessageBar *>())
            if (bar->text() == text)
                return true;
        return false;
    }

    // The edges of the scenario as "from>to", by name.
    QStringList edges() const
    {
        // Compares every pair of nodes by id but reports names, so that the result can be compared
        // between users. Sorting makes it independent of the order in which nodes were added.
        QStringList found;
        for (const std::shared_ptr<ScriptNode> &from : viewModel().rootNode().children)
            for (const std::shared_ptr<ScriptNode> &to : viewModel().rootNode().children)
                if (from->connections.contains(to->id))
                    found << from->name + QLatin1Char('>') + to->name;
        found.sort();
        return found;
    }

    // Each node's name with where it stands on the canvas.
    QMap<QString, QPointF> places() const
    {
        // Keyed by name for the same reason, so one user's places can be compared directly with
        // another's.
        QMap<QString, QPointF> found;
        for (const std::shared_ptr<ScriptNode> &node : viewModel().rootNode().children)
            found.insert(node->name, viewModel().nodePositions().value(node->id));
        return found;
    }
};

// The dialog of the given type and object name among the children of `parent` once it shows, or none.
template<typename Dialog>
Dialog *awaitOpened(QObject *parent, const QString &name)
{
    // Looked up again on each poll, as the dialog may not exist at first. One that exists but is
    // still hidden does not count, and a timeout gives null, which callers have to check.
    Dialog *found = nullptr;
    const bool opened = hl::test::waitUntil([&] {
        found = parent->findChild<Dialog *>(name);
        return found && found->isVisible();
    });
    return opened ? found : nullptr;
}

// A public template that `author` writes straight through the REST API, as any signed-in client can:
// one node "Secret" with one cell, whose "permissions" entry is `permissions` (none when null).
QString writeTemplateThroughRest(const ScriptsUser &author, const QString &name,
                                 const QJsonValue &permissions)
{
    QJsonObject node{{"id", "n1"},
                     {"name", "Secret"},
                     {"script_type", "inline_script"},
                     {"position", QJsonObject{{"x", 10}, {"y", 10}}},
                     {"next_nodes", QJsonArray()},
                     {"script_cells", QJsonArray{"secret_ran = True\nprint('secret')"}}};
    // With a null argument the key is left out altogether, which is a different case from a
    // permissions entry whose owner is null.
    if (!permissions.isNull())
        node.insert(QStringLiteral("permissions"), permissions);
    const QJsonObject row{{"name", name},
                          {"created_by", author.id()},
                          {"is_public", true},
                          {"share_level", "fork_edit"},
                          {"template_data", QJsonObject{{"nodes", QJsonArray{node}}}}};
    // PostgREST sends the created row back only when asked to by this Prefer header. It comes as
    // an array, from whose first element the id is read.
    const hl::test::HttpReply reply = hl::test::LocalBackend::instance().request(
        "POST", QStringLiteral("/rest/v1/automation_templates"), QJsonDocument(row).toJson(), author.token(),
        {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}});
    // Any status but 201 Created gives an empty id, which the caller treats as a failure.
    if (reply.status != 201)
        return {};
    return reply.json().array().first().toObject().value(QStringLiteral("id")).toString();
}

} // namespace

// A scenario travels from one user to another as a template, through the pages both of them see.
class TemplateRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function and each data row. The exact card counts below
    // depend on templates from earlier runs being gone.
    void init() { hl::test::LocalBackend::instance().reset(); }

    // alice builds A -> B -> C (added as C, A, B) and shares it publicly; bob finds it by a name with a
    // literal "%", loads it through its preview and runs it: the scripts run in the order of the edges,
    // in one session, and every one of them succeeds.
    void aScenarioSharedAsATemplateRunsForAnotherUser()
    {
        const QString name = QStringLiteral("Sales 100% check");
        ScriptsUser alice(QStringLiteral("alice"));
        // A public template that a "%" read as a wildcard would also find.
        {
            // The search typed later is "0% ch". With "%" as a wildcard it would also match "Sales
            // 1000 checks", where a 0 is followed by " ch"; taken literally it matches only
            // alice's title.
            hl::TemplateSaveViewModel decoy(alice.providers());
            auto node = std::make_shared<ScriptNode>(QStringLiteral("decoy"), QStringLiteral("Decoy"));
            node->customScriptCells = {QStringLiteral("print('decoy')")};
            QVERIFY(hl::test::waitFor(decoy.saveTemplate(QStringLiteral("Sales 1000 checks"), QString(), true,
                                                         QStringLiteral("fork_edit"), {node}))
                        .saved);
        }

        // Kept outside the block because her page is closed at its end, before bob's page opens.
        QMap<QString, QPointF> alicePlaces;
        {
            UserScenarioPage page(alice);
            // The add button's rectangle is in canvas coordinates and has to be mapped before it
            // can be clicked.
            const QPoint add = page.onCanvas(page.canvas()->addButtonRect().center());
            // C needs both x and y. Run in the order of adding, C, A, B, it would fail on
            // undefined names, so its success shows that the edges decide the order and that the
            // cells share one session.
            QVERIFY(page.addScript(add, QStringLiteral("C"), QStringLiteral("print(x, y)")));
            QVERIFY(page.addScript(page.centreOf(QStringLiteral("C")), QStringLiteral("A"),
                                   QStringLiteral("x = 6*7")));
            QVERIFY(page.addScript(page.centreOf(QStringLiteral("A")), QStringLiteral("B"),
                                   QStringLiteral("y = x + 1")));
            // The button toggles connect mode: it is pressed once before the edges are drawn and
            // once after.
            page.appBarButton(QStringLiteral("connectNodes"))->click();
            QVERIFY(page.connectNodes(QStringLiteral("A"), QStringLiteral("B")));
            QVERIFY(page.connectNodes(QStringLiteral("B"), QStringLiteral("C")));
            page.appBarButton(QStringLiteral("connectNodes"))->click();
            // Noted before saving, to be compared with the places bob sees after loading.
            alicePlaces = page.places();

            page.appBarButton(QStringLiteral("Save Template"))->click();
            auto *save =
                awaitOpened<hl::TemplateSaveDialog>(page.screen.get(), QStringLiteral("templateSaveDialog"));
            QVERIFY(save);
            // Counts the three scripts she made and the two edges between them.
            QCOMPARE(save->findChild<QLabel *>(QStringLiteral("nodeCount"))->text(),
                     QStringLiteral("• 3 nodes"));
            QCOMPARE(save->findChild<QLabel *>(QStringLiteral("connectionCount"))->text(),
                     QStringLiteral("• 2 connections"));
            QTest::keyClicks(save->findChild<QLineEdit *>(QStringLiteral("templateTitle")), name);
            QTest::keyClicks(save->findChild<QTextEdit *>(QStringLiteral("descriptionText")),
                             QStringLiteral("Counts the **sales** of a day."));
            QTest::mouseClick(save->findChild<QAbstractButton *>(QStringLiteral("makePublic")),
                              Qt::LeftButton, {}, QPoint(5, 5));
            // click() returns only once its slots have run, so the question has to open without
            // blocking, or the test would never get to answer it.
            save->findChild<QPushButton *>(QStringLiteral("Save Template"))->click();
            // Her scripts are private: publishing their code is her say.
            auto *publish = awaitOpened<QMessageBox>(save, QStringLiteral("privateCodeQuestion"));
            QVERIFY(publish);
            // The scripts are named in the order they were added, not the order in which they run.
            QVERIFY2(publish->text().contains(QStringLiteral("\"C\", \"A\", \"B\"")),
                     qPrintable(publish->text()));
            // The button is found by its text. If no button carries it, nothing is pressed and the
            // wait for the saved message fails.
            for (QAbstractButton *button : publish->buttons())
                if (button->text() == QStringLiteral("Publish the Code"))
                    button->click();
            QVERIFY(hl::test::waitUntil([&] {
                return page.showsMessage(QStringLiteral("Template \"%1\" saved successfully!").arg(name));
            }));
        }

        ScriptsUser bob(QStringLiteral("bob"));
        UserScenarioPage page(bob);
        page.appBarButton(QStringLiteral("Load Template"))->click();
        auto *browser =
            awaitOpened<hl::TemplateBrowserDialog>(page.screen.get(), QStringLiteral("templateBrowser"));
        QVERIFY(browser);
        hl::TemplateTabView *publicTab = browser->tabView(hl::TemplateTab::Public);
        // Both public templates must be listed before the search, so that the drop to one card is
        // known to come from the search.
        QVERIFY(hl::test::waitUntil([&] { return publicTab->cards()->rowCount() == 2; }));
        auto *search = browser->findChild<QLineEdit *>(QStringLiteral("templateSearch"));
        QTest::keyClicks(search, QStringLiteral("0% ch"));
        QTest::keyClick(search, Qt::Key_Return);
        // Waits for the name as well as the count, so a list that shrank to the wrong card does
        // not pass.
        QVERIFY(hl::test::waitUntil([&] {
            return publicTab->cards()->rowCount() == 1 &&
                   publicTab->cards()->index(0).data().toString() == name;
        }));

        // A tap on the card opens its preview; its "Load Template" loads it.
        const QRect card = publicTab->grid()->visualRect(publicTab->cards()->index(0));
        QTest::mouseClick(publicTab->grid()->viewport(), Qt::LeftButton, {}, card.center());
        auto *preview = awaitOpened<hl::TemplatePreviewDialog>(browser, QStringLiteral("templatePreview"));
        QVERIFY(preview);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("loadStatus"))->text(),
                 QStringLiteral("✔ You can load this template"));
        // The description was typed with ** around "sales" and is expected without them, so the
        // preview must render it as Markdown. trimmed() drops blank space around the rendered
        // text.
        QCOMPARE(preview->findChild<QTextBrowser *>(QStringLiteral("templateDescription"))
                     ->toPlainText()
                     .trimmed(),
                 QStringLiteral("Counts the sales of a day."));
        preview->findChild<QPushButton *>(QStringLiteral("Load Template"))->click();
        // alice's scripts are private to her: bob is asked before her code may run here.
        auto *ask = awaitOpened<QMessageBox>(browser, QStringLiteral("hiddenCodeQuestion"));
        QVERIFY(ask);
        for (QAbstractButton *button : ask->buttons())
            if (button->text() == QStringLiteral("Load and run it here"))
                button->click();
        QVERIFY(hl::test::waitUntil([&] { return page.viewModel().rootNode().children.size() == 3; }));
        QVERIFY(page.showsMessage(QStringLiteral("템플릿이 로드되었습니다. 3개 노드")));
        // The edges must join the same scripts as before, whatever ids the loaded nodes have.
        QCOMPARE(page.edges(), QStringList({"A>B", "B>C"}));
        QCOMPARE(page.places(), alicePlaces);
        // The node holds its full code on bob's side, since the scripts are run from his page.
        QCOMPARE(page.node(QStringLiteral("C"))->customScriptCells,
                 QStringList{QStringLiteral("print(x, y)")});
        // A view-only template cannot be saved again from here.
        QVERIFY(!page.appBarButton(QStringLiteral("Save Template"))->isEnabled());

        auto *results = page.appBarButton(QStringLiteral("Results"));
        // The results button stays hidden until there has been a run, so it is checked on both
        // sides of one.
        QVERIFY(!results->isVisible());
        page.appBarButton(QStringLiteral("Run"))->click();
        QVERIFY(hl::test::waitUntil(
            [&] { return page.showsMessage(QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다.")); },
            roadPythonWaitMs));
        QVERIFY(results->isVisible());

        results->click();
        auto *shown = awaitOpened<hl::ScenarioRunResultsDialog>(page.screen.get(),
                                                                QStringLiteral("scriptResultsDialog"));
        QVERIFY(shown);
        QStringList cards;
        for (int row = 0; row < shown->model()->rowCount(); ++row) {
            const QModelIndex index = shown->model()->index(row);
            const QString error = index.data(hl::ScriptResultCardsModel::ErrorRole).toString();
            // Checked before the card is added to the list, so a failing script reports its own
            // error instead of a mismatch between lists.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            cards << index.data(hl::ScriptResultCardsModel::ScriptNameRole).toString() +
                         QStringLiteral(": ") + index.data(hl::ScriptResultCardsModel::OutputRole).toString();
        }
        // The text shown for a cell that prints nothing. A and B only assign variables, so both
        // show it.
        const QString silent = QStringLiteral("(실행 완료 - 출력 없음)");
        // Each script gives a card per cell and a summary, six in all, listed A, B, C although C
        // was added first. C prints 6 * 7 = 42 and 42 + 1 = 43, with the newline that print adds.
        QCOMPARE(cards, QStringList({"A - Cell 1: " + silent, "A - Summary: Executed 1 cells successfully",
                                     "B - Cell 1: " + silent, "B - Summary: Executed 1 cells successfully",
                                     "C - Cell 1: 42 43\n", "C - Summary: Executed 1 cells successfully"}));
    }

    void aTemplateWrittenByAnotherUserAsksBeforeItsHiddenCodeComesIn_data()
    {
        // The node's "permissions" as JSON text, none when empty; %1 stands for bob's id, %2 for alice's.
        QTest::addColumn<QString>("permissions");
        QTest::newRow("owner null") << R"({"user_id":null,"is_public":false,"share_level":"private"})";
        QTest::newRow("no permissions") << "";
        QTest::newRow("his own, view-only")
            << R"({"user_id":"%1","is_public":true,"share_level":"view_only"})";
        // Here the node names alice as its owner while the template's row names bob as its
        // creator; the question must go by bob.
        QTest::newRow("alice's, as he claims")
            << R"({"user_id":"%2","is_public":false,"share_level":"private"})";
    }

    // bob writes a public template over REST whose node names no owner, is his, view-only, or claims to
    // be alice's own. For alice it is nobody's but bob's: loading it asks first, names bob, and loads
    // nothing on "Cancel"; on "Load and run it here" the node comes in with its code hidden from her and
    // runs without a second question.
    void aTemplateWrittenByAnotherUserAsksBeforeItsHiddenCodeComesIn()
    {
        QFETCH(QString, permissions);
        ScriptsUser bob(QStringLiteral("bob"));
        ScriptsUser alice(QStringLiteral("alice"));
        // An empty text becomes a JSON null, which leaves the entry out. replace() changes its
        // string in place, hence the copy, and does nothing where a placeholder does not occur, so
        // one expression serves all rows.
        const QJsonValue written =
            permissions.isEmpty()
                ? QJsonValue(QJsonValue::Null)
                : QJsonValue(QJsonDocument::fromJson(QString(permissions)
                                                         .replace(QStringLiteral("%1"), bob.id())
                                                         .replace(QStringLiteral("%2"), alice.id())
                                                         .toUtf8())
                                 .object());
        QVERIFY(!writeTemplateThroughRest(bob, QStringLiteral("Free helper"), written).isEmpty());

        UserScenarioPage page(alice);
        page.appBarButton(QStringLiteral("Load Template"))->click();
        auto *browser =
            awaitOpened<hl::TemplateBrowserDialog>(page.screen.get(), QStringLiteral("templateBrowser"));
        QVERIFY(browser);
        hl::TemplateTabView *publicTab = browser->tabView(hl::TemplateTab::Public);
        // Waits for the one card, because the lambda below clicks the first card without checking
        // that it exists.
        QVERIFY(hl::test::waitUntil([&] { return publicTab->cards()->rowCount() == 1; }));
        // Returns null when the preview or the question fails to open. The check is left to the
        // caller, as QVERIFY returns without a value and cannot be used in a lambda that returns
        // one.
        const auto load = [&] {
            const QRect card = publicTab->grid()->visualRect(publicTab->cards()->index(0));
            QTest::mouseClick(publicTab->grid()->viewport(), Qt::LeftButton, {}, card.center());
            auto *preview =
                awaitOpened<hl::TemplatePreviewDialog>(browser, QStringLiteral("templatePreview"));
            if (preview)
                preview->findChild<QPushButton *>(QStringLiteral("Load Template"))->click();
            return awaitOpened<QMessageBox>(browser, QStringLiteral("hiddenCodeQuestion"));
        };

        QMessageBox *ask = load();
        QVERIFY(ask);
        // The question must name bob in each row, including the one where the node claims to be
        // alice's.
        QVERIFY2(ask->text().contains(QStringLiteral("\"Secret\" by bob")), qPrintable(ask->text()));
        QVERIFY2(ask->text().contains(QStringLiteral("only if you trust bob.")), qPrintable(ask->text()));
        const double contrast = hl::test::textContrast(*ask, ask->text());
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        // Rejecting the question stands for "Cancel".
        ask->reject();
        // Waits until the box is gone from the browser's children, and not merely hidden, so that
        // the second load cannot pick up the old one by its name.
        QVERIFY(hl::test::waitUntil([&] { return !browser->findChild<QMessageBox *>(); }));
        QVERIFY(page.viewModel().rootNode().children.isEmpty());

        // The browser stays open after a refusal, so the same card can be tapped again and must
        // ask again.
        ask = load();
        QVERIFY(ask);
        for (QAbstractButton *button : ask->buttons())
            if (button->text() == QStringLiteral("Load and run it here"))
                button->click();
        QVERIFY(hl::test::waitUntil([&] { return page.viewModel().rootNode().children.size() == 1; }));
        const std::shared_ptr<ScriptNode> secret = page.node(QStringLiteral("Secret"));
        // Whatever the node said about its owner, after loading it belongs to the template's
        // creator.
        QCOMPARE(secret->userId, std::optional<QString>(bob.id()));
        QVERIFY(secret->hidesCodeFrom(alice.id()));

        page.appBarButton(QStringLiteral("Run"))->click();
        QVERIFY(hl::test::waitUntil(
            [&] { return page.showsMessage(QStringLiteral("모든 스크립트가 성공적으로 실행되었습니다.")); },
            roadPythonWaitMs));
        // Looked for after the success message, when the run is over: the consent given on loading
        // covers the run as well.
        QVERIFY(!page.screen->findChild<QMessageBox *>(QStringLiteral("hiddenCodeQuestion")));
    }
};

HL_REGISTER_TEST(TemplateRoadTest);
#include "tst_template_road.moc"
