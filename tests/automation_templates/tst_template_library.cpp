/*
 * Drives the template repository and view models against a local backend as up to three signed-in
 * users, and checks the outcome both as those users see it and in the stored rows. Templates come
 * in two ways: through the save view model, as the app writes them, or straight over REST, which
 * allows documents the app would not write. Plain SQL helpers then read back what is stored, past
 * the row rules. Asynchronous calls are handed to waitFor(), so a test that starts two calls
 * before waiting has both under way at once. The backend is reset before each test, so the tests
 * create their own users and templates.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/automation_template_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/automation_template_repo.h"
#include "features/automation/view_models/automation_template_view_model.h"
#include "features/automation/view_models/hidden_code_question.h"
#include "features/automation/view_models/script_cloud_save_view_model.h"
#include "features/automation/view_models/template_browser_view_model.h"
#include "features/automation/view_models/template_operations_notifier.h"
#include "features/automation/view_models/template_save_view_model.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include <memory>
#include <optional>

using hl::AutomationTemplateModel;
using hl::ScriptNode;
using hl::TemplateBrowserViewModel;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;

namespace {

// The repository comes out of the given user's own providers, so passing bob here makes the call
// as bob.
hl::AutomationTemplateRepo &repositoryOf(ScriptsUser &user)
{
    return *user.providers().read(hl::automationTemplateRepoProvider);
}

// A three-node chain a -> b -> c of `owner`'s scripts open to all, as the scenario page hands it to
// the save dialog.
QList<std::shared_ptr<ScriptNode>> threeNodes(const QString &owner)
{
    QList<std::shared_ptr<ScriptNode>> nodes;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        auto node = std::make_shared<ScriptNode>(id, id.toUpper());
        node->customScriptCells = {QStringLiteral("print('%1')").arg(id)};
        node->userId = owner;
        node->isPublic = true;
        node->shareLevel = QStringLiteral("fork_edit");
        // size() is read before the node is appended, so x runs 0, 100, 200.
        node->position = QPointF(nodes.size() * 100.0, 50.0);
        nodes.append(node);
    }
    // Only the forward links are set. The test that loads the chain relies on this: the
    // previousConnections it finds must have been rebuilt.
    nodes[0]->connections = {QStringLiteral("b")};
    nodes[1]->connections = {QStringLiteral("c")};
    return nodes;
}

// Saved the way the save dialog saves; returns the stored id.
QString saveTemplate(ScriptsUser &user, const QString &name, bool isPublic = true)
{
    // The view model is a local, so the save has to be waited for before this function returns.
    // The blanks around the description are there for savesAScenarioAsATemplate, which expects
    // them trimmed.
    hl::TemplateSaveViewModel viewModel(user.providers());
    const hl::TemplateSaveOutcome outcome = hl::test::waitFor(viewModel.saveTemplate(
        name, QStringLiteral("  About it  "), isPublic, QStringLiteral("view_only"), threeNodes(user.id())));
    // QVERIFY leaves the function with a bare return, which a function with a result cannot do, so
    // a failed preparation ends the run here.
    if (!outcome.saved)
        qFatal("saving %s failed: %s", qPrintable(name), qPrintable(outcome.message));
    return outcome.saved->id;
}

QStringList namesOf(const QList<AutomationTemplateModel> &templates)
{
    QStringList names;
    for (const AutomationTemplateModel &model : templates)
        names.append(model.name);
    // Sorting makes the comparison independent of the order of the listing. Expected lists must be
    // sorted the same way, by character code: "100 percent" comes before "100% report" because a
    // blank sorts before a percent sign.
    names.sort();
    return names;
}

// What the backend holds of a template, read as the superuser, as one text.
QString storedTemplate(const QString &id)
{
    // Likes come before uses in the text, so a public template used once and never liked reads
    // "Chain / true / 0 / 1 / " and the owner's id. A deleted template gives "<gone>", which
    // differs from any text taken before.
    const QList<QStringList> rows = LocalBackend::instance().sql(
        QStringLiteral("select name, is_public::text, likes_count::text, usage_count::text, created_by::text "
                       "from public.automation_templates where id = $1"),
        {id});
    return rows.isEmpty() ? QStringLiteral("<gone>") : rows.first().join(QStringLiteral(" / "));
}

// Reads the counter kept on the template's own row. likeRowsOf() counts the like rows themselves,
// so a test that checks both notices when the two drift apart.
qint64 likesOf(const QString &id)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select likes_count from public.automation_templates where id = $1"), {id})
        .toLongLong();
}

QString likeRowsOf(const QString &id)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select count(*) from public.automation_template_likes where template_id = $1"), {id});
}

// A public template `author` writes straight through the REST API, as any signed-in client can, with
// the one node `node`; returns it as listed to `reader`.
AutomationTemplateModel writtenOverRest(const ScriptsUser &author, ScriptsUser &reader,
                                        const QJsonObject &node)
{
    // The row goes to the backend as written here, so the node may carry owners and script ids
    // that the save view model would not have put there.
    const QJsonObject row{{"name", "Helper"},
                          {"created_by", author.id()},
                          {"is_public", true},
                          {"share_level", "fork_edit"},
                          {"template_data", QJsonObject{{"nodes", QJsonArray{node}}}}};
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "POST", QStringLiteral("/rest/v1/automation_templates"), QJsonDocument(row).toJson(), author.token(),
        {{"Content-Type", "application/json"}});
    if (reply.status != 201)
        qFatal("writing the template failed: %d", reply.status);
    // first() needs a list that is not empty and takes whatever stands at its head, so call this
    // while no other public template is stored. The returned model holds the document as it is
    // now; a later rewrittenOverRest() does not reach it.
    return hl::test::waitFor(repositoryOf(reader).getPublicTemplates(0, {})).first();
}

// `author` puts the one node `node` in place of their template's document over the REST API.
void rewrittenOverRest(const ScriptsUser &author, const QString &templateId, const QJsonObject &node)
{
    // Only template_data is sent, so the name, the owner and the share settings stay. The document
    // is replaced as a whole, not merged with the old one.
    const QJsonObject change{{"template_data", QJsonObject{{"nodes", QJsonArray{node}}}}};
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "PATCH", QStringLiteral("/rest/v1/automation_templates?id=eq.") + templateId,
        QJsonDocument(change).toJson(), author.token(), {{"Content-Type", "application/json"}});
    // The backend may answer an update with or without a body, so both 204 and 200 count as done.
    if (reply.status != 204 && reply.status != 200)
        qFatal("rewriting the template failed: %d", reply.status);
}

} // namespace

// The template library against the local backend, with the backend's row rules in force: alice
// shares, bob browses.
class TemplateLibraryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of its data table.
    // Tests that count all stored templates or take the first listed one depend on starting from
    // none.
    void init() { LocalBackend::instance().reset(); }

    void savesAScenarioAsATemplate()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString id = saveTemplate(alice, QStringLiteral("  Morning report  "));
        // The stored name has lost its outer blanks, and both counters are 0: saving a template
        // does not count as using it.
        QCOMPARE(storedTemplate(id), QStringLiteral("Morning report / true / 0 / 0 / ") + alice.id());
        const std::optional<AutomationTemplateModel> stored =
            hl::test::waitFor(repositoryOf(alice).getTemplate(id));
        QVERIFY(stored);
        QCOMPARE(stored->description, std::optional<QString>(QStringLiteral("About it")));
        QCOMPARE(stored->shareLevel, QStringLiteral("view_only"));
        QCOMPARE(stored->nodeCount(), 3);
    }

    void findsTemplatesByLiteralText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // "100 percent" is left out because it does not contain the word, and the three hits show
        // that capitals in the search do not matter.
        QTest::newRow("plain, letter case aside")
            << "REPORT" << QStringList{"100% report", "daily report", "daily_report"};
        // In an SQL pattern a percent sign stands for any run of characters, so if it were passed
        // on as it is this search would also find "100 percent".
        QTest::newRow("percent is a percent") << "100%" << QStringList{"100% report"};
        // An underscore in an SQL pattern matches any one character, so left as it is "y_r" would
        // also find "daily report".
        QTest::newRow("underscore is an underscore") << "y_r" << QStringList{"daily_report"};
        // As a pattern this would match every name; as text it is found in one.
        QTest::newRow("lone percent") << "%" << QStringList{"100% report"};
        // None of the names has two blanks before "daily", so the hits show that the search is
        // trimmed first.
        QTest::newRow("blanks around") << "  daily" << QStringList{"daily report", "daily_report"};
        // After trimming nothing is left to look for, so the four public templates are listed. The
        // private one is still missing.
        QTest::newRow("blank lists all")
            << "   " << QStringList{"100 percent", "100% report", "daily report", "daily_report"};
    }

    void findsTemplatesByLiteralText()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        ScriptsUser alice(QStringLiteral("alice"));
        for (const char *name : {"100% report", "100 percent", "daily_report", "daily report"})
            saveTemplate(alice, QString::fromUtf8(name));
        // This name matches "daily" and would appear in the unfiltered list too, so its absence
        // from the expected names shows that a search does not bring up private templates.
        saveTemplate(alice, QStringLiteral("daily private"), false);

        ScriptsUser bob(QStringLiteral("bob"));
        TemplateBrowserViewModel browser(bob.providers());
        browser.performSearch(hl::TemplateTab::Public, search);
        // The search is still running when performSearch() returns, so the state is read once
        // isLoading has dropped. The error is compared before the names, so that a failed search
        // is reported as one and not as a list with names missing.
        QVERIFY(hl::test::waitUntil([&] { return !browser.publicState().isLoading; }));
        QCOMPARE(browser.publicState().error, std::nullopt);
        QCOMPARE(namesOf(browser.publicState().templates), expected);
    }

    void likesFromTwoWindowsEndAtTheRightCount()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString id = saveTemplate(alice, QStringLiteral("Shared"));
        ScriptsUser bob(QStringLiteral("bob"));
        // A second session of the same account, so both calls below act on one and the same like
        // of bob's.
        const std::unique_ptr<ScriptsUser> bobAgain = bob.anotherWindow();

        // Both windows toggle at once: one like and one unlike, in some order.
        auto first = repositoryOf(bob).toggleTemplateLike(id);
        // Started before the first call is waited for, so that the two overlap. Waiting in between
        // would merely test a like followed by an unlike.
        auto second = repositoryOf(*bobAgain).toggleTemplateLike(id);
        const bool firstLiked = hl::test::waitFor(std::move(first));
        const bool secondLiked = hl::test::waitFor(std::move(second));
        // Which window wins is not fixed, so the test asks only that one call reports a like and
        // the other an unlike. Either way bob ends without a like, and the counter and the like
        // rows must both be back at 0.
        QCOMPARE(firstLiked != secondLiked, true);
        QCOMPARE(likesOf(id), 0);
        QCOMPARE(likeRowsOf(id), QStringLiteral("0"));

        ScriptsUser carol(QStringLiteral("carol"));
        // Now two different users like at once. Neither takes the other's like back, so both calls
        // report true and neither count may be lost: 2, not 1.
        auto bobs = repositoryOf(bob).toggleTemplateLike(id);
        auto carols = repositoryOf(carol).toggleTemplateLike(id);
        QVERIFY(hl::test::waitFor(std::move(bobs)));
        QVERIFY(hl::test::waitFor(std::move(carols)));
        QCOMPARE(likesOf(id), 2);

        // The list marks bob's like and shows the count the backend keeps.
        const QList<AutomationTemplateModel> listed =
            hl::test::waitFor(repositoryOf(bob).getPublicTemplates(0, {}));
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed.first().isLikedByCurrentUser);
        QCOMPARE(listed.first().likesCount, 2);
        // The same template with two likes is not marked in alice's own list, since the mark is
        // about the reader's like and not about whether there are likes.
        const QList<AutomationTemplateModel> alices =
            hl::test::waitFor(repositoryOf(alice).getMyTemplates({}));
        QVERIFY(!alices.first().isLikedByCurrentUser);
    }

    void othersCannotChangeATemplate_data()
    {
        // In the path and the body, %1 stands for the id of the template and %2 for alice's id.
        // Both exist only once the test runs, so they are filled in there.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("delete") << QByteArray("DELETE") << "/rest/v1/automation_templates?id=eq.%1"
                                << QByteArray();
        QTest::newRow("rename") << QByteArray("PATCH") << "/rest/v1/automation_templates?id=eq.%1"
                                << QByteArray(R"({"name":"mine now","is_public":false})");
        QTest::newRow("bump likes") << QByteArray("PATCH") << "/rest/v1/automation_templates?id=eq.%1"
                                    << QByteArray(R"({"likes_count":99,"usage_count":99})");
        // This row and the next are sent with bob's token but name alice as the user, so they try
        // to act in her name. The rows above go at the template itself.
        QTest::newRow("like as alice") << QByteArray("POST") << "/rest/v1/automation_template_likes"
                                       << QByteArray(R"({"template_id":"%1","user_id":"%2"})");
        QTest::newRow("use as alice")
            << QByteArray("POST") << "/rest/v1/automation_template_usage"
            << QByteArray(R"({"template_id":"%1","user_id":"%2","action_type":"use_template"})");
    }

    void othersCannotChangeATemplate()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ScriptsUser alice(QStringLiteral("alice"));
        const QString id = saveTemplate(alice, QStringLiteral("Alice's flow"));
        const QString before = storedTemplate(id);
        ScriptsUser bob(QStringLiteral("bob"));

        // replace() leaves a text without the marks as it is, so the empty body of the delete row
        // passes through unchanged.
        const QByteArray sent = QString::fromUtf8(body)
                                    .replace(QStringLiteral("%1"), id)
                                    .replace(QStringLiteral("%2"), alice.id())
                                    .toUtf8();
        // The reply is left unread on purpose. Under row rules an update or delete that matches no
        // row the user may change can still be answered as a success, so the stored rows decide.
        LocalBackend::instance().request(method, QString(path).replace(QStringLiteral("%1"), id), sent,
                                         bob.token(), {{"Content-Type", "application/json"}});
        // The text holds the name, the public flag, both counters and the owner, so a rename, a
        // bumped counter or a deletion would each show up here. The like row is counted on its own
        // because it lives in another table.
        QCOMPARE(storedTemplate(id), before);
        QCOMPARE(likeRowsOf(id), QStringLiteral("0"));

        // Through the app the refusal is said, not passed off as done.
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(repositoryOf(bob).deleteTemplate(id)));
        QCOMPARE(storedTemplate(id), before);
    }

    void aPrivateTemplateIsInvisibleToOthers()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString id = saveTemplate(alice, QStringLiteral("Secret flow"), false);
        ScriptsUser bob(QStringLiteral("bob"));
        QVERIFY(hl::test::waitFor(repositoryOf(bob).getPublicTemplates(0, {})).isEmpty());
        QVERIFY(hl::test::waitFor(repositoryOf(bob).getPopularTemplates()).isEmpty());
        // Asking by id gives an empty result and no exception, the same as for a template that
        // does not exist.
        QCOMPARE(hl::test::waitFor(repositoryOf(bob).getTemplate(id)), std::nullopt);
        hl::TemplateOperationsNotifier *operations = bob.providers().notifier(hl::templateOperationsProvider);
        QCOMPARE(hl::test::waitFor(operations->loadTemplate(id, bob.id())), std::nullopt);
        // The message does not tell bob that the template exists but is closed to him.
        QCOMPARE(operations->lastError(), std::optional<QString>(QStringLiteral("Template not found")));
        // The refused load is not counted as a use: the second number is still 0.
        QCOMPARE(storedTemplate(id), QStringLiteral("Secret flow / false / 0 / 0 / ") + alice.id());
    }

    void loadingATemplateGivesItsNodesAndCountsTheUse()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString id = saveTemplate(alice, QStringLiteral("Chain"));
        ScriptsUser bob(QStringLiteral("bob"));
        TemplateBrowserViewModel browser(bob.providers());
        const AutomationTemplateModel listed =
            hl::test::waitFor(repositoryOf(bob).getPublicTemplates(0, {})).first();
        // Filled in by loadTemplate() through the pointer, so it has to live until the wait is
        // over and is read only after that.
        hl::TemplateLoadNotice notice;
        // No consent is passed and none is needed: the nodes of threeNodes() are public and
        // fork_edit, so their code is not hidden from bob.
        const std::optional<hl::TemplateLoadResult> loaded =
            hl::test::waitFor(browser.loadTemplate(listed, {}, &notice));
        QVERIFY2(loaded, qPrintable(notice.notice.text));
        QCOMPARE(notice.notice,
                 hl::Notice::success(QStringLiteral("Template \"Chain\" loaded successfully")));
        QCOMPARE(loaded->nodes.size(), 3);
        // The third node is c, and the saved chain named only b's link to c, so this entry was
        // rebuilt on loading.
        QCOMPARE(loaded->nodes[2]->previousConnections, QStringList{QStringLiteral("b")});
        QCOMPARE(loaded->nodes[1]->customScriptCells, QStringList{QStringLiteral("print('b')")});
        // One load has raised the use counter to 1 and left the likes at 0.
        QCOMPARE(storedTemplate(id), QStringLiteral("Chain / true / 0 / 1 / ") + alice.id());
    }

    void aTemplateWithHiddenCodeLoadsOnlyWhenAccepted()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        QList<std::shared_ptr<ScriptNode>> nodes = threeNodes(alice.id());
        // Alice's own stored script, shared for use only: its code is hidden from others.
        nodes[1]->userId = alice.id();
        nodes[1]->isPublic = true;
        // Only b is restricted; a and c stay fork_edit. The test later relies on this difference
        // between nodes[1] and nodes[0].
        nodes[1]->shareLevel = QStringLiteral("view_only");
        hl::TemplateSaveViewModel saver(alice.providers());
        // The template as a whole is public and fork_edit, so the question bob gets comes from the
        // share level of the one node.
        const hl::TemplateSaveOutcome outcome = hl::test::waitFor(
            saver.saveTemplate(QStringLiteral("Hidden"), {}, true, QStringLiteral("fork_edit"), nodes));
        QVERIFY(outcome.saved);

        ScriptsUser bob(QStringLiteral("bob"));
        TemplateBrowserViewModel browser(bob.providers());
        // The order matters: ask first, then try without consent to see the load refused, then
        // load with the consent that came with the question.
        const std::optional<hl::HiddenCodeQuestion> question =
            hl::test::waitFor(browser.questionBeforeLoading(*outcome.saved));
        QVERIFY(question);
        hl::TemplateLoadNotice notice;
        QCOMPARE(hl::test::waitFor(browser.loadTemplate(*outcome.saved, {}, &notice)).has_value(), false);
        QCOMPARE(notice.notice.severity, hl::Severity::Failure);
        const std::optional<hl::TemplateLoadResult> loaded =
            hl::test::waitFor(browser.loadTemplate(*outcome.saved, question->consent, &notice));
        QVERIFY(loaded);
        // The acceptance is noted on the node whose code is hidden, not on the whole scenario, so
        // a stays unmarked.
        QVERIFY(loaded->nodes[1]->hiddenCodeAccepted);
        QVERIFY(!loaded->nodes[0]->hiddenCodeAccepted);

        // The same template raises no question for alice, because the hidden code is her own.
        TemplateBrowserViewModel own(alice.providers());
        QCOMPARE(hl::test::waitFor(own.questionBeforeLoading(*outcome.saved)).has_value(), false);
    }

    void aNodeIsItsClaimedOwnersOnlyWhenTheirStoredScriptBacksIt_data()
    {
        // Who the node's "permissions" name (as a private script's owner), whose stored script its
        // "original_script_id" names ("junk": no script's id), and its cells ("stored": those of that
        // script;
        // "" for no cells at all); whether bob then writes other code into the node after alice's
        // question, so that she is asked again before anything loads.
        QTest::addColumn<QString>("claimed");
        // The expected columns after these follow one pattern: a claim that does not hold makes
        // the node bob's, as the template's author, and drops the script id.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<bool>("changedAfterQuestion");
        // Whose node it is for alice, whether it still names the script, and whom the (last) question
        // names (none: no question).
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("namesScript");
        QTest::addColumn<QString>("asked");
        QTest::newRow("alice, without a script") << "alice"
                                                 << ""
                                                 << "stolen = 1" << false << "bob" << false << "bob";
        QTest::newRow("alice's script, other code") << "alice"
                                                    << "alice"
                                                    << "stolen = 1" << false << "bob" << false << "bob";
        // The one row where the claim to be alice's holds: the script is hers and the cells match.
        // Her own code is not hidden from her, so there is no question.
        QTest::newRow("alice's script, its code") << "alice"
                                                  << "alice"
                                                  << "stored" << false << "alice" << true << "";
        // Missing cells do not back the claim, so the node becomes bob's. With no code in it there
        // is nothing to ask about, which is why the last column is empty although the owner is not
        // alice.
        QTest::newRow("alice's script, no cells") << "alice"
                                                  << "alice"
                                                  << "" << false << "bob" << false << "";
        // The cells match the named script, but that script is carol's. Matching code is not
        // enough; the script must also belong to the user the node claims.
        QTest::newRow("alice, carol's script") << "alice"
                                               << "carol"
                                               << "stored" << false << "bob" << false << "bob";
        QTest::newRow("alice, no script id") << "alice"
                                             << "junk"
                                             << "stolen = 1" << false << "bob" << false << "bob";
        // The claim holds and the script id is kept, yet alice is still asked, because carol's
        // code is hidden from her. The question then names carol and not bob.
        QTest::newRow("carol's script, its code") << "carol"
                                                  << "carol"
                                                  << "stored" << false << "carol" << true << "carol";
        QTest::newRow("carol's script, other code") << "carol"
                                                    << "carol"
                                                    << "stolen = 1" << false << "bob" << false << "bob";
        // The columns describe the state after the change. The first question still names carol,
        // whose script backed the node at that time.
        QTest::newRow("carol's script, changed after the question")
            << "carol"
            << "carol"
            << "stored" << true << "bob" << false << "bob";
    }

    // bob writes a template over REST whose node claims to be another user's script. alice takes the
    // claim only when the stored script backs it with the node's cells: otherwise the node is bob's, its
    // hidden code is asked about, and it can neither be edited as hers nor update her stored script.
    // What she agrees to is the template as asked about: changed after that, it is asked about again.
    void aNodeIsItsClaimedOwnersOnlyWhenTheirStoredScriptBacksIt()
    {
        QFETCH(QString, claimed);
        QFETCH(QString, script);
        QFETCH(QString, cells);
        QFETCH(bool, changedAfterQuestion);
        QFETCH(QString, owner);
        QFETCH(bool, namesScript);
        QFETCH(QString, asked);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        ScriptsUser carol(QStringLiteral("carol"));
        // Holds pointers to the three locals above, so it must not outlive them. It turns the
        // names in the table into users with real ids.
        const QMap<QString, ScriptsUser *> users{{"alice", &alice}, {"bob", &bob}, {"carol", &carol}};
        const QStringList alicesCells{QStringLiteral("mine = 1"), QStringLiteral("print(mine)")};
        const QString alicesScript = alice.saveScript(QStringLiteral("Mine"), alicesCells);
        const QStringList carolsCells{QStringLiteral("carol = 1")};
        // Carol's script is stored as public and view_only while the node will call it private.
        // The claim is still accepted in the row with its code, so it rests on the owner and the
        // cells and not on equal share settings.
        const QString carolsScript =
            carol.saveScript(QStringLiteral("Carol's"), carolsCells, true, QStringLiteral("view_only"));
        // The "junk" entry does not have the form of an id and contains a quote. It must be taken
        // as plain data that names no script, and the template must still load.
        const QMap<QString, QString> scriptIds{
            {"alice", alicesScript}, {"carol", carolsScript}, {"junk", "x' or true --"}};
        // Taken before anything is loaded and compared at the end, to show that questions and
        // loads leave alice's stored script untouched.
        const QString alicesBefore = hl::test::storedScript(alicesScript);

        QJsonObject node{{"id", "n1"},
                         {"name", "Secret"},
                         {"script_type", "server_script"},
                         {"permissions", QJsonObject{{"user_id", users.value(claimed)->id()},
                                                     {"is_public", false},
                                                     {"share_level", "private"}}}};
        // "stored" picks the cells by the script the node names and not by the claimed user, so
        // the row "alice, carol's script" gets "carol = 1". An empty column leaves the key out of
        // the document altogether, which differs from an empty list.
        if (!cells.isEmpty())
            node.insert(QStringLiteral("script_cells"),
                        QJsonArray::fromStringList(
                            cells == QStringLiteral("stored")
                                ? (script == QStringLiteral("alice") ? alicesCells : carolsCells)
                                : QStringList{cells}));
        if (!script.isEmpty())
            node.insert(QStringLiteral("original_script_id"), scriptIds.value(script));
        // From here on listed keeps the document as first written, even after bob changes the
        // stored one.
        const AutomationTemplateModel listed = writtenOverRest(bob, alice, node);

        TemplateBrowserViewModel browser(alice.providers());
        std::optional<hl::HiddenCodeQuestion> question =
            hl::test::waitFor(browser.questionBeforeLoading(listed));
        hl::TemplateLoadNotice notice;
        if (changedAfterQuestion) {
            QVERIFY(question);
            QVERIFY2(question->text.contains(QStringLiteral("\"Secret\" by ") + claimed),
                     qPrintable(question->text));
            // insert() replaces the cells and keeps the script id, so the node still names carol's
            // script but no longer has its code. From now on the claim fails.
            node.insert(QStringLiteral("script_cells"), QJsonArray{QStringLiteral("changed = 1")});
            rewrittenOverRest(bob, listed.id, node);
            // The consent was given for the earlier document, so it must not open the changed one.
            // askAgain tells the caller that a new question is due and that this is not a final
            // failure.
            QVERIFY(!hl::test::waitFor(browser.loadTemplate(listed, question->consent, &notice)));
            QVERIFY(notice.askAgain);
            QCOMPARE(notice.notice.severity, hl::Severity::Failure);
            // The outdated model is passed again, and still the new question must name bob. That
            // works only if the question is built from the template as stored now and not from the
            // document in listed.
            question = hl::test::waitFor(browser.questionBeforeLoading(listed));
        }
        QCOMPARE(question.has_value(), !asked.isEmpty());
        if (question)
            QVERIFY2(question->text.contains(QStringLiteral("\"Secret\" by ") + asked),
                     qPrintable(question->text));

        // Where there was no question an empty consent goes in, and the load must succeed with it.
        const std::optional<hl::TemplateLoadResult> loaded = hl::test::waitFor(
            browser.loadTemplate(listed, question ? question->consent : hl::HiddenCodeConsent(), &notice));
        QVERIFY2(loaded, qPrintable(notice.notice.text));
        const std::shared_ptr<ScriptNode> secret = loaded->nodes.first();
        QCOMPARE(secret->userId, std::optional<QString>(users.value(owner)->id()));
        QCOMPARE(secret->originalScriptId.has_value(), namesScript);
        // This goes by the owner and the share level and not by the cells: in the row without
        // cells the node is bob's and counts as hiding its code, although nothing was asked.
        QCOMPARE(secret->hidesCodeFrom(alice.id()), owner != QStringLiteral("alice"));
        // Acceptance follows the question. The node without cells was never asked about, so it is
        // not marked as accepted.
        QCOMPARE(secret->hiddenCodeAccepted, !asked.isEmpty());
        // What is loaded is the code from the second question, not the one listed at the start.
        if (changedAfterQuestion)
            QCOMPARE(secret->customScriptCells, QStringList{QStringLiteral("changed = 1")});
        QCOMPARE(secret->canEdit(alice.id()), owner == QStringLiteral("alice"));

        // The editor's "Update existing script" is offered for alice's own script only.
        const hl::ScriptCloudSaveViewModel cloudSave(alice.providers(),
                                                     {secret->originalScriptId, secret->userId});
        // Both answers are needed. In the row of carol's backed script the node keeps its script
        // id, but the script is not alice's to update.
        QCOMPARE(cloudSave.isExistingServerScript() && cloudSave.isOwner(), owner == QStringLiteral("alice"));
        QCOMPARE(hl::test::storedScript(alicesScript), alicesBefore);
    }

    void aPublicTemplateNamesNoPrivateScript_data()
    {
        QTest::addColumn<bool>("isPublic");
        // Which of alice's stored scripts the saved document names: her private one, her public one.
        QTest::addColumn<QStringList>("named");
        // A private template may name both scripts; making it public must take out the private one
        // and keep the other.
        QTest::newRow("public") << true << QStringList{"public"};
        QTest::newRow("private") << false << QStringList{"private", "public"};
    }

    // A public template is read by everyone, who could claim a private script it names as theirs:
    // it names only public scripts, by what the backend holds now, not by what the node last knew.
    void aPublicTemplateNamesNoPrivateScript()
    {
        QFETCH(bool, isPublic);
        QFETCH(QStringList, named);
        ScriptsUser alice(QStringLiteral("alice"));
        // Without the last argument the script is stored as private. The map also fixes the order:
        // its keys come sorted, "private" before "public", and the expected lists are written in
        // that order.
        const QMap<QString, QString> ids{
            {"private", alice.saveScript(QStringLiteral("Mine"), {QStringLiteral("mine = 1")})},
            {"public", alice.saveScript(QStringLiteral("Shared"), {QStringLiteral("shared = 1")}, true)}};
        QList<std::shared_ptr<ScriptNode>> nodes;
        for (const QString &which : ids.keys()) {
            auto node = std::make_shared<ScriptNode>(which, which);
            // These cells match neither stored script, so whether an id is kept here depends on
            // the script's visibility and not on equal code.
            node->customScriptCells = {QStringLiteral("x = 1")};
            node->userId = alice.id();
            // The private script was public when it was added to the scenario.
            node->isPublic = true;
            // Both nodes claim to be public and open, so nothing in the nodes tells the private
            // script from the public one. The difference has to come from the backend.
            node->shareLevel = QStringLiteral("fork_edit");
            node->originalScriptId = ids.value(which);
            nodes.append(node);
        }
        hl::TemplateSaveViewModel saver(alice.providers());
        // The nodes are shared pointers, so a save that removed the script ids in place would
        // change the open scenario too. The last loop of the test would notice that.
        const hl::TemplateSaveOutcome outcome = hl::test::waitFor(
            saver.saveTemplate(QStringLiteral("Mixed"), {}, isPublic, QStringLiteral("fork_edit"), nodes));
        QVERIFY2(outcome.saved, qPrintable(outcome.message));

        // The whole document is fetched as text and searched for the ids, so a script id is found
        // under whatever key it was written.
        const QString document = LocalBackend::instance().sqlValue(
            QStringLiteral("select template_data::text from public.automation_templates where id = $1"),
            {outcome.saved->id});
        QStringList found;
        for (const QString &which : ids.keys()) {
            if (document.contains(ids.value(which)))
                found.append(which);
        }
        QCOMPARE(found, named);
        // The scenario's own nodes still know where they came from.
        for (const std::shared_ptr<ScriptNode> &node : nodes)
            QCOMPARE(node->originalScriptId, std::optional<QString>(ids.value(node->id)));
    }

    void aLaterRefreshWinsOverAPageInFlight()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        saveTemplate(alice, QStringLiteral("apple"));
        saveTemplate(alice, QStringLiteral("banana"));
        ScriptsUser bob(QStringLiteral("bob"));
        hl::PublicTemplatesNotifier *list = bob.providers().notifier(hl::publicTemplatesProvider);
        // Both calls ask for a fresh list, and the second starts before the first is waited for,
        // so the answer for "apple" may arrive before or after the one for "banana".
        auto old = list->loadTemplates(true, QStringLiteral("apple"));
        auto latest = list->loadTemplates(true, QStringLiteral("banana"));
        // Both calls have to finish before the state is read. Otherwise an answer for "apple" that
        // came late could still overwrite the list after the check.
        hl::test::waitFor(std::move(old));
        hl::test::waitFor(std::move(latest));
        QCOMPARE(namesOf(list->state().templates), QStringList{QStringLiteral("banana")});
        // The overtaken call must not leave the loading flag on either.
        QVERIFY(!list->state().isLoading);
    }

    void loadMoreKeepsTheSearch()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        // 23 matches are one full page of 20 and a rest of 3, so a second page is needed and is
        // not full.
        for (int i = 0; i < 23; ++i)
            saveTemplate(alice, QStringLiteral("match %1").arg(i));
        // These show whether the second page forgets the search: from the 28 public templates it
        // would then bring in 8 more and not 3.
        for (int i = 0; i < 5; ++i)
            saveTemplate(alice, QStringLiteral("other %1").arg(i));
        ScriptsUser bob(QStringLiteral("bob"));
        hl::PublicTemplatesNotifier *list = bob.providers().notifier(hl::publicTemplatesProvider);
        hl::test::waitFor(list->loadTemplates(true, QStringLiteral("match")));
        QCOMPARE(list->state().templates.size(), 20);
        QVERIFY(list->state().hasMore);
        // Without arguments the call fetches the next page, adds it to the 20 already there and
        // keeps the search text of the first call.
        hl::test::waitFor(list->loadTemplates());
        QCOMPARE(list->state().templates.size(), 23);
        // The second page brought 3 of a possible 20, so there is nothing left to load.
        QVERIFY(!list->state().hasMore);
        for (const AutomationTemplateModel &model : list->state().templates)
            QVERIFY2(model.name.startsWith(QStringLiteral("match")), qPrintable(model.name));
    }

    void keepsOnlyKnownShareLevels_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("stored");
        QTest::newRow("fork_edit") << "fork_edit" << true;
        QTest::newRow("unknown level") << "everyone" << false;
    }

    // A template written straight over REST with a share level the app does not know is refused.
    void keepsOnlyKnownShareLevels()
    {
        QFETCH(QString, level);
        QFETCH(bool, stored);
        ScriptsUser bob(QStringLiteral("bob"));
        const QJsonObject row{{"name", "Flow"},
                              {"created_by", bob.id()},
                              {"is_public", true},
                              {"share_level", level},
                              {"template_data", QJsonObject{{"nodes", QJsonArray()}}}};
        const hl::test::HttpReply reply = LocalBackend::instance().request(
            "POST", QStringLiteral("/rest/v1/automation_templates"), QJsonDocument(row).toJson(), bob.token(),
            {{"Content-Type", "application/json"}});
        // Any status other than 201 counts as refused; the test does not depend on which error the
        // backend chooses.
        QCOMPARE(reply.status == 201, stored);
        // Counts the whole table, which works because init() has emptied it. A refused row must
        // leave no trace, so the count is 0 there and 1 for the accepted level.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.automation_templates")),
                 stored ? QStringLiteral("1") : QStringLiteral("0"));
    }
};

HL_REGISTER_TEST(TemplateLibraryTest);
#include "tst_template_library.moc"
