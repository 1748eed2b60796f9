/*
 * Checks how code from the cell editor ends up in the backend's script tables: as a new script or
 * as an update of a stored one, with which cells, and from which sharing settings the save starts.
 * The tests build a view model from one user's providers and an origin, which holds a stored
 * script's id, its owner's id and a copy of its sharing. They wait for the asynchronous answer and
 * compare it with the expected one; where something is saved, they also read the tables directly
 * with SQL, so a right message over a wrong row still fails.
 */
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/script_cloud_save_view_model.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>

using hl::ScriptCloudSaveViewModel;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;

namespace {

// Puts a user's stored scripts into one string, sorted by name, such as
// "New:view_only,Old:fork_edit". A single comparison then checks the number of scripts, their
// names and their share levels together; a user without scripts gives an empty string.
QString scriptsOf(const QString &userId)
{
    QStringList names;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select name || ':' || share_level from public.custom_scripts where user_id = $1 "
                            "order by name"),
             {userId}))
        names.append(row.first());
    return names.join(u',');
}

// The code of a stored script's cells, in their order.
QStringList cellsOf(const QString &scriptId)
{
    QStringList cells;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select code_content from public.custom_script_cells where script_id = $1 "
                            "order by cell_order"),
             {scriptId}))
        cells.append(row.first());
    return cells;
}

} // namespace

// The cell editor's "Save to Cloud": a new script, or an update of the user's own stored script.
class ScriptCloudSaveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before every test function and again before every data row, so the
    // expected lists can name exactly the scripts that one row has stored.
    void init() { LocalBackend::instance().reset(); }

    void savesOrUpdatesAsChosen_data()
    {
        QTest::addColumn<bool>("fromStoredScript");
        QTest::addColumn<bool>("bobEdits");
        QTest::addColumn<bool>("isUpdate");
        QTest::addColumn<QString>("alices");
        QTest::addColumn<QString>("bobs");
        QTest::addColumn<QString>("message");
        QTest::newRow("new script") << false << false << false << "New:view_only,Old:fork_edit"
                                    << ""
                                    << "New이(가) 성공적으로 저장되었습니다!";
        // An update renames the stored script in place: "Old" is gone from the expected list and
        // "New" stands there with the new share level.
        QTest::newRow("owner updates") << true << false << true << "New:view_only"
                                       << ""
                                       << "New이(가) 성공적으로 업데이트되었습니다!";
        QTest::newRow("owner saves a copy") << true << false << false << "New:view_only,Old:fork_edit"
                                            << ""
                                            << "New이(가) 성공적으로 저장되었습니다!";
        // Bob asks for an update, but the origin names Alice as owner. The save must leave her
        // "Old" as it was, store "New" under Bob, and report a save, not an update.
        QTest::newRow("another user's update becomes a copy") << true << true << true << "Old:fork_edit"
                                                              << "New:view_only"
                                                              << "New이(가) 성공적으로 저장되었습니다!";
    }

    void savesOrUpdatesAsChosen()
    {
        QFETCH(bool, fromStoredScript);
        QFETCH(bool, bobEdits);
        QFETCH(bool, isUpdate);
        QFETCH(QString, alices);
        QFETCH(QString, bobs);
        QFETCH(QString, message);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString old = alice.saveScript(QStringLiteral("Old"), {QStringLiteral("print(1)")}, true);
        // A default origin stands for code that came from no stored script. Filled in, it names
        // Alice as the owner in every row, even when Bob is the editor.
        hl::ScriptOrigin origin;
        if (fromStoredScript)
            origin = {old, alice.id()};
        ScriptsUser &editor = bobEdits ? bob : alice;
        ScriptCloudSaveViewModel viewModel(editor.providers(), origin);
        // Ownership needs both an origin and a matching user: it is false for a new script and
        // false for Bob working on Alice's script.
        QCOMPARE(viewModel.isOwner(), fromStoredScript && !bobEdits);
        const hl::ScriptCloudSaveOutcome outcome =
            hl::test::waitFor(viewModel.save({.name = QStringLiteral("New"),
                                              .description = std::nullopt,
                                              .isPublic = false,
                                              .shareLevel = QStringLiteral("view_only"),
                                              .isUpdate = isUpdate},
                                             {QStringLiteral("print(2)")}));
        QCOMPARE(outcome.message, message);
        // Both users' lists are compared in each row, so a script stored under the wrong user, or
        // a change to the other user's script, fails the row.
        QCOMPARE(scriptsOf(alice.id()), alices);
        QCOMPARE(scriptsOf(bob.id()), bobs);
    }

    void storesOnlyTheCellsThatHoldCode_data()
    {
        QTest::addColumn<bool>("isUpdate");
        QTest::newRow("new script") << false;
        QTest::newRow("update of the user's own script") << true;
    }

    // Blank cells stay in the editor; what is stored are the others, in their order, as typed.
    void storesOnlyTheCellsThatHoldCode()
    {
        QFETCH(bool, isUpdate);
        ScriptsUser alice(QStringLiteral("alice"));
        const QString old = alice.saveScript(QStringLiteral("Old"), {QStringLiteral("print(0)")});
        ScriptCloudSaveViewModel viewModel(alice.providers(), isUpdate ? hl::ScriptOrigin{old, alice.id(), {}}
                                                                       : hl::ScriptOrigin{});
        // Five cells go in and two come out: the empty strings and the one made of spaces, a
        // newline and a tab are dropped. The spaces before "x = 2" and the newline after it must
        // survive, as trimming is for the blank test and not for what is stored.
        const hl::ScriptCloudSaveOutcome outcome = hl::test::waitFor(
            viewModel.save({.name = QStringLiteral("Cells"),
                            .shareLevel = QStringLiteral("fork_edit"),
                            .isUpdate = isUpdate},
                           {QString(), QStringLiteral("print(1)"), QStringLiteral("   \n\t"),
                            QStringLiteral("  x = 2\n"), QStringLiteral("")}));
        // QVERIFY2 leaves the test when nothing was saved, so the lines below may read
        // outcome.saved.
        QVERIFY2(outcome.saved, qPrintable(outcome.message));
        // Checks both directions: an update must keep the id of "Old", and a new script must get
        // another one.
        QCOMPARE(outcome.saved->id == old, isUpdate);
        QCOMPARE(cellsOf(outcome.saved->id), (QStringList{"print(1)", "  x = 2\n"}));
    }

    void startsFromTheStoredScriptsSharing_data()
    {
        QTest::addColumn<bool>("storedPublic");
        QTest::addColumn<QString>("storedLevel");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::addColumn<QString>("expected");
        // The scenario's copy of the script says "private, fork_edit" in every row.
        QTest::newRow("own public use-only script") << true << "view_only"
                                                    << "alice" << false << "public view_only";
        QTest::newRow("own public script") << true << "fork_edit"
                                           << "alice" << false << "public fork_edit";
        QTest::newRow("own private script") << false << "fork_edit"
                                            << "alice" << false << "private fork_edit";
        // The stored script was public and view_only, but it is deleted before the question is
        // asked, so the answer must fall back to the copy in the origin: private and fork_edit.
        QTest::newRow("own script gone from the store: the scenario's")
            << true << "view_only"
            << "alice" << true << "private fork_edit";
        QTest::newRow("another user's public script") << true << "view_only"
                                                      << "bob" << false << "none";
        // An empty editor means no origin is set; the view model still runs as Alice, and there is
        // no sharing to start from.
        QTest::newRow("new script") << true << "view_only"
                                    << "" << false << "none";
    }

    // The save dialog starts from the sharing the user's own stored script has, so an update leaves
    // it as it is unless the user changes it.
    void startsFromTheStoredScriptsSharing()
    {
        QFETCH(bool, storedPublic);
        QFETCH(QString, storedLevel);
        QFETCH(QString, editor);
        QFETCH(bool, deletedMeanwhile);
        QFETCH(QString, expected);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        const QString id =
            alice.saveScript(QStringLiteral("Prices"), {QStringLiteral("x = 1")}, storedPublic, storedLevel);
        if (deletedMeanwhile)
            QVERIFY(hl::test::waitFor(alice.repository().deleteCustomScript(id, alice.id())));
        hl::ScriptOrigin origin;
        // The copy given here differs from the stored sharing in the two public rows of the owner,
        // which shows that the store wins over the copy there.
        if (!editor.isEmpty())
            origin = {id, alice.id(), {.isPublic = false, .shareLevel = QStringLiteral("fork_edit")}};
        ScriptCloudSaveViewModel viewModel((editor == QStringLiteral("bob") ? bob : alice).providers(),
                                           origin);
        const std::optional<hl::ScriptSharing> sharing = hl::test::waitFor(viewModel.currentSharing());
        // Flattens the optional answer into one word pair, such as "public view_only", so that a
        // missing answer can be compared as "none" in the same column.
        const QString shown =
            sharing ? (sharing->isPublic ? QStringLiteral("public ") : QStringLiteral("private ")) +
                          sharing->shareLevel
                    : QStringLiteral("none");
        QCOMPARE(shown, expected);
    }

    void refusesWithoutCodeOrUser()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptCloudSaveViewModel viewModel(alice.providers(), {});
        // A list of blank cells counts as no code and gives the message to show; one cell with
        // code is enough for an empty optional, which means the save may go ahead.
        QCOMPARE(viewModel.refusalToSave({QStringLiteral("  "), QString()}),
                 std::optional<QString>(QStringLiteral("실행할 코드를 입력해주세요.")));
        QCOMPARE(viewModel.refusalToSave({QStringLiteral("x = 1")}), std::nullopt);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included after
// the class, as the last line does.
HL_REGISTER_TEST(ScriptCloudSaveTest);
#include "tst_script_cloud_save.moc"
