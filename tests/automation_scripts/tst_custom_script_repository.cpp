/*
 * Runs the custom script repository and its view model against a local backend and compares what
 * they report with what is stored. Users are created per test, act through their own repository or
 * token, and the outcome is read back through the lists, row counts or a stored form of the
 * script. Some tests go round the app with SQL or raw HTTP requests, to set up states or to show
 * that the backend itself refuses a change. Failures are expected to surface as AppException from
 * the repository, but as an empty result or an error state from the view model. The backend is
 * shared, so it is reset before each test.
 */
#include "base/error/app_exception.h"
#include "features/automation/models/custom_script_model.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/custom_script_view_model.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hl::CustomScriptDraft;
using hl::CustomScriptModel;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;
using hl::test::storedScript;

namespace {

// Keeps the order of the list, so comparing the result with expected names checks the sorting as
// well.
QStringList namesOf(const QList<CustomScriptModel> &scripts)
{
    QStringList names;
    for (const CustomScriptModel &script : scripts)
        names.append(script.name);
    return names;
}

int rowsOf(const QString &table)
{
    // The table name is joined into the statement as text, so callers pass fixed names; a table
    // name cannot be a bound SQL parameter.
    return LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.") + table).toInt();
}

// Waits for the task and turns an AppException into its message. An empty string means the task
// finished without one; other exception types pass through and fail the test.
QString errorOf(QCoro::Task<CustomScriptModel> &&task)
{
    try {
        hl::test::waitFor(std::move(task));
    } catch (const hl::AppException &error) {
        return error.message();
    }
    return {};
}

// Created in this order, so their creation times differ.
void backdate(const QString &scriptId, int minutesAgo)
{
    // Counts back from the database clock at each call, so offsets of 3, 2 and 1 minutes give a
    // clear order that the short time between the calls cannot upset.
    LocalBackend::instance().sql(
        QStringLiteral("update public.custom_scripts set created_at = now() - make_interval(mins => $2) "
                       "where id = $1"),
        {scriptId, minutesAgo});
}

} // namespace

// Stored scripts against the local backend, with the backend's row rules in force.
class CustomScriptRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, which is why the tests can
    // expect absolute counts such as 1 or 0. The row cap is cleared here and not at the end of a
    // test because a failed check returns from the test at once.
    void init()
    {
        // A test that set a row cap and failed leaves none behind.
        LocalBackend::instance().setMaxRows(0);
        LocalBackend::instance().reset();
    }

    void savesLoadsUpdatesAndDeletesAScript()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        // The empty middle cell is deliberate: it must come back as a cell with empty code, not be
        // dropped.
        const CustomScriptDraft draft{
            .name = QStringLiteral("Fetch prices"),
            .description = QStringLiteral("Reads **prices**"),
            .isPublic = true,
            .shareLevel = QStringLiteral("view_only"),
            .cells = {QStringLiteral("import json"), QString(), QStringLiteral("print(1)")}};
        const CustomScriptModel saved =
            hl::test::waitFor(alice.repository().saveCustomScript(draft, alice.id()));
        QCOMPARE(saved.userId, alice.id());
        QCOMPARE(saved.cellCodes(), draft.cells);
        // Orders count from zero and the empty cell occupies 1, so the third cell has order 2.
        // Were the empty cell skipped, "print(1)" would move up to 1.
        QCOMPARE(saved.customScriptCells.at(2).cellOrder, 2);
        QCOMPARE(saved.customScriptCells.at(2).cellType, QStringLiteral("python"));
        QCOMPARE(saved.likesCount, 0);

        QList<CustomScriptModel> listed =
            hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        // Checked first because first() must not be called on an empty list; a failed QCOMPARE
        // leaves the function before that happens.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, saved.id);
        QCOMPARE(listed.first().description, draft.description);
        QCOMPARE(listed.first().shareLevel, QStringLiteral("view_only"));
        QVERIFY(listed.first().isPublic);
        QCOMPARE(listed.first().cellCodes(), draft.cells);
        // The stamp carries its offset, so the stored instant is the one the client meant.
        QVERIFY(qAbs(listed.first().createdAt.secsTo(QDateTime::currentDateTimeUtc())) < 3600);

        // Each field differs from the first draft. The missing description must erase the stored
        // text instead of leaving it, and one cell takes the place of three.
        const CustomScriptDraft changed{.name = QStringLiteral("Fetch rates"),
                                        .description = std::nullopt,
                                        .isPublic = false,
                                        .shareLevel = QStringLiteral("private"),
                                        .cells = {QStringLiteral("print(2)")}};
        const CustomScriptModel updated =
            hl::test::waitFor(alice.repository().updateCustomScript(saved.id, changed, alice.id()));
        QCOMPARE(updated.id, saved.id);
        // An update keeps the creation time, on which the newest-first order of the list depends.
        QCOMPARE(updated.createdAt, saved.createdAt);
        listed = hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().name, changed.name);
        QCOMPARE(listed.first().description, std::nullopt);
        QCOMPARE(listed.first().shareLevel, QStringLiteral("private"));
        QCOMPARE(listed.first().cellCodes(), changed.cells);
        // Counted in the table, because leftovers might not show in the list: one row means the
        // three old cells were replaced, where adding to them would give four.
        QCOMPARE(rowsOf(QStringLiteral("custom_script_cells")), 1);

        QVERIFY(hl::test::waitFor(alice.repository().deleteCustomScript(saved.id, alice.id())));
        QVERIFY(hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id())).isEmpty());
        // Deleting the script must take its cells along, so none stay behind without an owner.
        QCOMPARE(rowsOf(QStringLiteral("custom_script_cells")), 0);
    }

    void listsOwnScriptsAndOthersPublicOnesNewestFirst()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString own = alice.saveScript(QStringLiteral("own private"), {QStringLiteral("a")});
        const QString hidden = bob.saveScript(QStringLiteral("bob view only"), {QStringLiteral("secret()")},
                                              true, QStringLiteral("view_only"));
        const QString open = bob.saveScript(QStringLiteral("bob fork"), {QStringLiteral("b")}, true);
        // Neither public nor Alice's, so this is the one script of the four that must be absent
        // from her list.
        bob.saveScript(QStringLiteral("bob private"), {QStringLiteral("c")});
        backdate(own, 3);
        backdate(hidden, 2);
        backdate(open, 1);
        // A row written without a share level reads as "fork_edit".
        LocalBackend::instance().sql(
            QStringLiteral("update public.custom_scripts set share_level = null where id = $1"), {open});
        // toggleScriptLike() returns the new state, so true means the like now exists. It is put
        // on one script only, to tell liked from not liked below.
        QVERIFY(hl::test::waitFor(alice.repository().toggleScriptLike(hidden, alice.id())));

        const QList<CustomScriptModel> listed =
            hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        // The ages set above are 1, 2 and 3 minutes, so the expected order is the reverse of the
        // order of saving. The checks by position that follow rely on it.
        QCOMPARE(namesOf(listed), (QStringList{QStringLiteral("bob fork"), QStringLiteral("bob view only"),
                                               QStringLiteral("own private")}));
        QCOMPARE(listed.at(0).shareLevel, QStringLiteral("fork_edit"));
        QVERIFY(listed.at(0).canViewCode(alice.id()));
        // A view-only script brings its cells (running it needs them) but hides them in the app.
        QCOMPARE(listed.at(1).cellCodes(), QStringList{QStringLiteral("secret()")});
        QVERIFY(!listed.at(1).canViewCode(alice.id()));
        QVERIFY(listed.at(1).isLikedByCurrentUser);
        QCOMPARE(listed.at(1).likesCount, 1);
        QVERIFY(!listed.at(0).isLikedByCurrentUser);

        // Nobody else's: an empty list.
        ScriptsUser carol(QStringLiteral("carol"));
        // Makes all stored scripts private in one go. They still exist, so Carol's empty list
        // shows filtering by access and not an empty table.
        LocalBackend::instance().sql(QStringLiteral("update public.custom_scripts set is_public = false"));
        QVERIFY(hl::test::waitFor(carol.repository().getAllAccessibleScripts(carol.id())).isEmpty());
    }

    // A list longer than the server's row cap is read whole, scripts and likes alike.
    void listsEveryScriptPastTheRowCap()
    {
        // With at most 2 rows in a reply, 5 scripts need at least three replies (2, 2 and 1), and
        // so do the 5 likes. A single request would stop after the first two.
        LocalBackend::instance().setMaxRows(2);
        ScriptsUser alice(QStringLiteral("alice"));
        QStringList saved;
        for (int index = 0; index < 5; ++index) {
            saved << alice.saveScript(QStringLiteral("script %1").arg(index), {QStringLiteral("print(%1)").arg(index)});
            // Alice likes every script, so a like list cut at the cap would show up as a script
            // wrongly reported as not liked.
            QVERIFY(hl::test::waitFor(alice.repository().toggleScriptLike(saved.last(), alice.id())));
        }
        const QList<CustomScriptModel> listed =
            hl::test::waitFor(alice.repository().getAllAccessibleScripts(alice.id()));
        QCOMPARE(listed.size(), 5);
        for (const CustomScriptModel &script : listed)
            QVERIFY2(script.isLikedByCurrentUser, qPrintable(script.name));
    }

    void likingTwiceLeavesNoLike()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString script = bob.saveScript(QStringLiteral("shared"), {QStringLiteral("x")}, true);
        QVERIFY(hl::test::waitFor(alice.repository().toggleScriptLike(script, alice.id())));
        // The second call takes the like back and reports false; the table must then hold no row,
        // rather than one marked as inactive.
        QVERIFY(!hl::test::waitFor(alice.repository().toggleScriptLike(script, alice.id())));
        QCOMPARE(rowsOf(QStringLiteral("custom_script_likes")), 0);

        hl::test::waitFor(alice.repository().recordScriptUsage(script, alice.id()));
        // One query checks both counters: usage went up by one although Alice does not own the
        // script, and the like count returned to 0 along with the removed like. The statement
        // needs no filter as only one script exists.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select usage_count || '/' || likes_count from public.custom_scripts")),
                 QStringLiteral("1/0"));
    }

    // Raw requests with the second user's token, as any client could send them: none changes the first
    // user's script or its cells, public or not.
    void anotherUserCannotChangeAScriptOrItsCells_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // The ids do not exist yet when the data rows are built, so the paths and bodies carry
        // %SCRIPT%, %OWNER% and %OTHER%, which the test fills in after saving the script.
        const QByteArray rpcBody =
            R"({"script_id_param":"%SCRIPT%","owner_id":"%OWNER%","script_name":"taken",)"
            R"("script_description":null,"script_is_public":true,)"
            R"("script_share_level":"fork_edit","cell_codes":["import os"],)"
            R"("stamped_at":"2026-12-16T10:00:00+09:00"})";
        QTest::newRow("rename the script")
            << QByteArray("PATCH") << QStringLiteral("custom_scripts?id=eq.%SCRIPT%")
            << QByteArray(R"({"name":"taken"})");
        QTest::newRow("take the script over")
            << QByteArray("PATCH") << QStringLiteral("custom_scripts?id=eq.%SCRIPT%")
            << QByteArray(R"({"user_id":"%OTHER%"})");
        QTest::newRow("delete the script")
            << QByteArray("DELETE") << QStringLiteral("custom_scripts?id=eq.%SCRIPT%") << QByteArray();
        QTest::newRow("rewrite the cells")
            << QByteArray("PATCH") << QStringLiteral("custom_script_cells?script_id=eq.%SCRIPT%")
            << QByteArray(R"({"code_content":"import os"})");
        QTest::newRow("delete the cells")
            << QByteArray("DELETE") << QStringLiteral("custom_script_cells?script_id=eq.%SCRIPT%")
            << QByteArray();
        QTest::newRow("add a cell")
            << QByteArray("POST") << QStringLiteral("custom_script_cells")
            << QByteArray(R"({"script_id":"%SCRIPT%","cell_order":1,"code_content":"import os",)"
                          R"("created_at":"2026-12-16T10:00:00+09:00",)"
                          R"("updated_at":"2026-12-16T10:00:00+09:00"})");
        // Two ways to misuse the function with Bob's token: here he names Alice as the owner, and
        // in the next row he names himself for a script that is not his.
        QTest::newRow("update through the function as the owner")
            << QByteArray("POST") << QStringLiteral("rpc/update_custom_script") << rpcBody;
        QTest::newRow("update through the function as oneself")
            << QByteArray("POST") << QStringLiteral("rpc/update_custom_script")
            << QByteArray(rpcBody).replace("\"owner_id\":\"%OWNER%\"", "\"owner_id\":\"%OTHER%\"");
        // Leaves the existing script alone, so comparing that script would not notice a success;
        // the count of scripts taken before the request does.
        QTest::newRow("create a script in the owner's name")
            << QByteArray("POST") << QStringLiteral("rpc/create_custom_script")
            << QByteArray(
                   R"({"owner_id":"%OWNER%","script_name":"forged","script_description":null,)"
                   R"("script_is_public":true,"script_share_level":"fork_edit","cell_codes":["import os"],)"
                   R"("stamped_at":"2026-12-16T10:00:00+09:00"})");
    }
    void anotherUserCannotChangeAScriptOrItsCells()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString script = alice.saveScript(
            QStringLiteral("mine"), {QStringLiteral("print(1)"), QStringLiteral("print(2)")}, true);
        // Taken before the request so that script content and number of scripts can both be
        // compared afterwards.
        const QString before = storedScript(script);
        const int scripts = rowsOf(QStringLiteral("custom_scripts"));

        // replace() changes the array it is called on, so it works on a copy; the same holds for
        // the path below. A placeholder that does not occur leaves the text as it is.
        const QByteArray filled = QByteArray(body)
                                      .replace("%SCRIPT%", script.toUtf8())
                                      .replace("%OWNER%", alice.id().toUtf8())
                                      .replace("%OTHER%", bob.id().toUtf8());
        const auto reply = LocalBackend::instance().request(
            method, QStringLiteral("/rest/v1/") + QString(path).replace(QStringLiteral("%SCRIPT%"), script),
            filled, bob.token(), {{"Content-Type", "application/json"}});
        // Only requires that the server answered at all, since an unsent request would also leave
        // the script unchanged. The status itself is not judged: with row rules, a PATCH or DELETE
        // that matches no permitted row can be answered as a success, so the stored data decides.
        QVERIFY2(reply.status != 0, qPrintable(reply.error));
        QCOMPARE(storedScript(script), before);
        QCOMPARE(rowsOf(QStringLiteral("custom_scripts")), scripts);
    }

    // Through the app's own road: refused, said so, and nothing written.
    void anotherUsersUpdateOrDeleteFailsAndWritesNothing()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString script = alice.saveScript(QStringLiteral("mine"), {QStringLiteral("print(1)")}, true);
        const QString before = storedScript(script);
        const CustomScriptDraft draft{.name = QStringLiteral("taken"),
                                      .shareLevel = QStringLiteral("fork_edit"),
                                      .cells = {QStringLiteral("import os")}};

        // The message has two parts, checked separately: the prefix names the operation that
        // failed, and the rest gives the reason.
        const QString updateError = errorOf(bob.repository().updateCustomScript(script, draft, bob.id()));
        QVERIFY2(updateError.startsWith(QStringLiteral("Failed to update custom script: ")),
                 qPrintable(updateError));
        QVERIFY2(updateError.contains(QStringLiteral("You can only update your own scripts")),
                 qPrintable(updateError));
        // The view model does not let the exception through: a refused update yields no value, and
        // a refused delete yields false.
        QCOMPARE(hl::test::waitFor(bob.viewModel().updateCustomScript(script, draft, bob.id())),
                 std::nullopt);
        QVERIFY(!hl::test::waitFor(bob.viewModel().deleteCustomScript(script, bob.id())));
        // errorOf() only takes tasks that yield a script, so the delete is caught by hand. QFAIL
        // returns from the test instead of throwing, so the handler cannot swallow it.
        try {
            hl::test::waitFor(bob.repository().deleteCustomScript(script, bob.id()));
            QFAIL("deleting another user's script went through");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(),
                     QStringLiteral(
                         "Failed to delete custom script: Exception: You can only delete your own scripts"));
        }
        // One comparison at the end covers the update and delete attempts through both the
        // repository and the view model.
        QCOMPARE(storedScript(script), before);
    }

    // A cell the backend refuses ends the whole update: the script keeps its columns and old cells.
    void aRefusedCellLeavesTheStoredScriptWhole()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString script = alice.saveScript(QStringLiteral("mine"),
                                                {QStringLiteral("print(1)"), QStringLiteral("print(2)")});
        const QString before = storedScript(script);
        // Both the name and the cells differ from what is stored, so a half-finished update would
        // be visible in either.
        const CustomScriptDraft draft{.name = QStringLiteral("renamed"),
                                      .shareLevel = QStringLiteral("fork_edit"),
                                      .cells = {QStringLiteral("print(3)")}};
        {
            // The refusal lasts only for this block. It has to be over before the second half,
            // which needs cell inserts to work until the cell without code is reached.
            const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                     QStringLiteral("public.custom_script_cells"));
            QVERIFY(!errorOf(alice.repository().updateCustomScript(script, draft, alice.id())).isEmpty());
            QCOMPARE(hl::test::waitFor(alice.viewModel().updateCustomScript(script, draft, alice.id())),
                     std::nullopt);
        }
        QCOMPARE(storedScript(script), before);

        // A cell without code breaks a column's rule midway through the function's writes.
        const QByteArray body =
            QJsonDocument(
                QJsonObject{{QStringLiteral("script_id_param"), script},
                            {QStringLiteral("owner_id"), alice.id()},
                            {QStringLiteral("script_name"), QStringLiteral("renamed")},
                            {QStringLiteral("script_description"), QJsonValue()},
                            {QStringLiteral("script_is_public"), false},
                            {QStringLiteral("script_share_level"), QStringLiteral("fork_edit")},
                            {QStringLiteral("cell_codes"), QJsonArray{QStringLiteral("ok"), QJsonValue()}},
                            {QStringLiteral("stamped_at"), QStringLiteral("2026-12-16T10:00:00+09:00")}})
                .toJson(QJsonDocument::Compact);
        // Sent with Alice's own token, so ownership is not what stops it. The valid "ok" cell
        // comes before the null one, and the 400 is the answer to the broken column rule; the
        // first cell must be undone too.
        const auto reply =
            LocalBackend::instance().request("POST", QStringLiteral("/rest/v1/rpc/update_custom_script"),
                                             body, alice.token(), {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(storedScript(script), before);
    }

    // A refused list is the state's error, with the operation named, never an empty list.
    void aFailedLoadBecomesTheListsError()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        alice.saveScript(QStringLiteral("mine"), {QStringLiteral("x")});
        {
            const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                     QStringLiteral("public.custom_scripts"));
            // Waiting does not throw here although the select is refused: the view model keeps the
            // failure in its state, which is inspected next.
            hl::test::waitFor(alice.viewModel().loadAllAccessibleScripts(alice.id()));
        }
        // Held by reference and used only until the next load; after that the state is fetched
        // anew.
        const auto &failed = alice.viewModel().state();
        QVERIFY(failed.hasError());
        QVERIFY2(failed.errorText().startsWith(QStringLiteral("Failed to fetch accessible scripts: ")),
                 qPrintable(failed.errorText()));
        // With the privilege back, loading again must replace the error with the list, so a failed
        // load is not final.
        hl::test::waitFor(alice.viewModel().loadAllAccessibleScripts(alice.id()));
        QCOMPARE(namesOf(alice.viewModel().state().value()), QStringList{QStringLiteral("mine")});
    }

    // A share level outside the known ones fails the whole save. Both tables are counted because a
    // script row without cells, or cells without a script, would also be a partial write.
    void anUnknownShareLevelIsRefused()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const CustomScriptDraft draft{.name = QStringLiteral("odd"),
                                      .shareLevel = QStringLiteral("everyone"),
                                      .cells = {QStringLiteral("x")}};
        QVERIFY(errorOf(alice.repository().saveCustomScript(draft, alice.id()))
                    .startsWith(QStringLiteral("Failed to save custom script: ")));
        QCOMPARE(rowsOf(QStringLiteral("custom_scripts")), 0);
        QCOMPARE(rowsOf(QStringLiteral("custom_script_cells")), 0);
    }
};

HL_REGISTER_TEST(CustomScriptRepositoryTest);
#include "tst_custom_script_repository.moc"
