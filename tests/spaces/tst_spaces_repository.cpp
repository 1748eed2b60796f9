/*
 * Runs the spaces repository through real calls as several users and then checks what is left in
 * the backend. A test makes users with their own repositories, waits on each asynchronous call,
 * and reads tables and stored objects straight through the shared local backend, so a result does
 * not rest on the repository's own reading of it. The helpers in the unnamed namespace count rows
 * and list objects of one space. All tests share that one backend, which is reset before each of
 * them. Failure cases hold a privilege refusal for the length of a scope and check what stays
 * behind.
 */
#include "base/error/app_exception.h"
#include "features/spaces/models/space_model.h"
#include "features/spaces/repo/spaces_repository.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/spaces/spaces_user.h"
#include "support/test_registry.h"

#include <QHash>
#include <QTest>

#include <optional>

using hl::SpaceModel;
using hl::test::LocalBackend;
using hl::test::RefusedPrivilege;
using hl::test::SpacesUser;
using hl::test::TestSpace;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
QStringList idsOf(const QList<SpaceModel> &spaces)
{
    QStringList ids;
    for (const SpaceModel &space : spaces)
        ids.append(space.id);
    return ids;
}

// A table name cannot be a bound parameter, so it is put into the text through %1, while the space
// id is bound to $1. Pass table names written in the test only.
int rowsOf(const QString &table, const QString &spaceId)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.%1 where space_id = $1").arg(table), {spaceId})
        .toInt();
}

// Adds the space's own row to its member, file and chunk rows, so 0 means that none of the four
// tables knows the space any more. A space with two files, no members and no chunks gives 1 + 0 +
// 2 + 0 = 3.
int rowsOfSpace(const QString &spaceId)
{
    return LocalBackend::instance()
               .sqlValue(QStringLiteral("select count(*) from public.spaces where id = $1"), {spaceId})
               .toInt() +
           rowsOf(QStringLiteral("space_members"), spaceId) + rowsOf(QStringLiteral("space_files"), spaceId) +
           rowsOf(QStringLiteral("space_documents"), spaceId);
}

// The filter looks for a substring. The closing slash keeps a storage id that merely begins with
// the wanted one from matching.
QStringList objectsIn(const QString &storageId)
{
    return LocalBackend::instance().storedObjects().filter(QStringLiteral("space_files/") + storageId + u'/');
}

// The embedding is made in SQL: 1536 rows of the same 0.01 are gathered into an array and cast to
// the vector type, whose size must match. The value does not matter, since these tests only count
// chunks.
void addChunk(const QString &spaceId, const QString &fileId)
{
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.space_documents (space_id, file_id, content, embedding) "
                       "select $1, $2, 'chunk', array_agg(0.01::real)::extensions.vector(1536) "
                       "from generate_series(1, 1536)"),
        {spaceId, fileId});
}

// All roles of the user in the space are joined with commas, so a duplicate row shows: two member
// rows read "member,member" and fail a comparison with "member".
QString roleOf(const QString &spaceId, const QString &userId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "select string_agg(role, ',') from public.space_members where space_id = $1 and user_id = $2"),
        {spaceId, userId});
}

} // namespace

// The spaces repository against the local backend, with the backend's row access rules in force.
class SpacesRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, which is why the tests can
    // use the same user names and file ids again.
    void init() { LocalBackend::instance().reset(); }

    void listsWhatEachUserMaySee()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        SpacesUser carol(QStringLiteral("carol"));
        SpacesUser eve(QStringLiteral("eve"));
        const QString own = alice.createSpace({.title = QStringLiteral("Alice private")});
        const QString team = bob.createSpace(
            {.title = QStringLiteral("Bob team"), .visibility = QStringLiteral("members_only")});
        // Every change is waited for before the next one starts, so that the listing below sees a
        // settled state.
        hl::test::waitFor(bob.repository().addMember(team, alice.id()));
        const QString closed = carol.createSpace({.title = QStringLiteral("Carol private")});
        // Alice becomes a member of a space that stays private. The row exists, yet the listing
        // must not show the space.
        hl::test::waitFor(carol.repository().addMember(closed, alice.id()));
        const QString open = carol.createSpace(
            {.title = QStringLiteral("Carol public"), .visibility = QStringLiteral("public")});
        hl::test::waitFor(carol.repository().addMember(open, alice.id()));

        // Own, then members-only of others, then public of others; a membership of a private space
        // shows nothing, and a public space the user is a member of comes once.
        const QList<SpaceModel> seen = hl::test::waitFor(alice.repository().getUserSpaces(alice.id()));
        QCOMPARE(idsOf(seen), (QStringList{own, team, open}));
        // Bob's space lists Alice alone: the owner is not counted among the members.
        QCOMPARE(seen.at(1).members, QStringList{alice.id()});
        QCOMPARE(seen.at(1).title, QStringLiteral("Bob team"));

        // Not a member: only the public space.
        QCOMPARE(idsOf(hl::test::waitFor(eve.repository().getUserSpaces(eve.id()))), QStringList{open});
    }

    // Where a space is listed, one none of whose files could be processed says so.
    void listedSpacesSayWhenEveryFileFailed()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString failed = alice.createSpace({.title = QStringLiteral("Failed")});
        const QString partly = alice.createSpace({.title = QStringLiteral("Partly")});
        const QString empty = alice.createSpace({.title = QStringLiteral("Empty")});
        alice.addFile(failed, QStringLiteral("f1"), QStringLiteral("a.txt"));
        alice.addFile(failed, QStringLiteral("f2"), QStringLiteral("b.txt"));
        alice.addFile(partly, QStringLiteral("p1"), QStringLiteral("c.txt"));
        alice.addFile(partly, QStringLiteral("p2"), QStringLiteral("d.txt"));
        // Sets both files of the first space and one of the two in the second to failed. That
        // gives 2 of 2, 1 of 2 and, for the empty space, 0 of 0.
        LocalBackend::instance().sql(QStringLiteral(
            "update public.space_files set status = 'error' where file_id in ('f1', 'f2', 'p2')"));

        // Keyed by space id, so the checks below do not depend on the order of the listing.
        QHash<QString, QString> failures;
        for (const SpaceModel &space : hl::test::waitFor(alice.repository().getUserSpaces(alice.id())))
            failures.insert(space.id, space.toDisplayMap().failure);
        QCOMPARE(failures.value(failed), QStringLiteral("처리 실패"));
        QCOMPARE(failures.value(partly), QString());
        // A space without files has nothing that failed, so "every file failed" must not hold for
        // it just because there are none.
        QCOMPARE(failures.value(empty), QString());
        // The single-space read must come to the same verdict as the listing.
        QVERIFY(hl::test::waitFor(alice.repository().getSpaceById(failed)).ingestionFailed());
        QVERIFY(!hl::test::waitFor(alice.repository().getSpaceById(partly)).ingestionFailed());
    }

    void aFailedQueryIsAnErrorNotAnEmptyList()
    {
        SpacesUser alice(QStringLiteral("alice"));
        alice.createSpace({.title = QStringLiteral("Alice private")});
        // Starts after the space is made and lasts to the end of the test. Only the member table
        // is refused; the spaces table stays readable, so a listing that swallowed the error could
        // still look plausible.
        const RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.space_members"));
        QVERIFY(hl::test::failureOf(alice.repository().getUserSpaces(alice.id())).has_value());
    }

    // earlierRole is the role already in the table, empty for no row; role is what must be there
    // after the call.
    void addMemberKeepsOneRowAndNeverDemotesTheOwner_data()
    {
        QTest::addColumn<QString>("earlierRole");
        QTest::addColumn<QString>("role");
        QTest::newRow("new member") << QString() << QStringLiteral("member");
        QTest::newRow("member again") << QStringLiteral("member") << QStringLiteral("member");
        QTest::newRow("owner row stays owner") << QStringLiteral("owner") << QStringLiteral("owner");
    }
    void addMemberKeepsOneRowAndNeverDemotesTheOwner()
    {
        QFETCH(QString, earlierRole);
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space = alice.createSpace(
            {.title = QStringLiteral("Team"), .visibility = QStringLiteral("members_only")});
        // The earlier row goes in by SQL, because addMember is the call under test and takes no
        // role.
        if (!earlierRole.isEmpty()) {
            LocalBackend::instance().sql(
                QStringLiteral(
                    "insert into public.space_members (space_id, user_id, role) values ($1, $2, $3)"),
                {space, bob.id(), earlierRole});
        }
        hl::test::waitFor(alice.repository().addMember(space, bob.id()));
        // QTEST compares with the "role" column of the current data row. As roleOf joins all rows,
        // this checks the role and the single row at once.
        QTEST(roleOf(space, bob.id()), "role");
    }

    // Ownership is kept in the space row itself, so adding the owner must finish without an error
    // and without a member row.
    void theSpacesOwnerIsNeverMadeAMember()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString space = alice.createSpace({.title = QStringLiteral("Mine")});
        hl::test::waitFor(alice.repository().addMember(space, alice.id()));
        QCOMPARE(rowsOf(QStringLiteral("space_members"), space), 0);
    }

    void onlyTheOwnerChangesMembersAndColumns()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space =
            alice.createSpace({.title = QStringLiteral("Open"), .visibility = QStringLiteral("public")});
        // Bob can read a public space, but reading gives no right to write, not even to add
        // himself.
        QVERIFY(hl::test::failureOf(bob.repository().addMember(space, bob.id())).has_value());
        const QJsonObject title{{QStringLiteral("title"), QStringLiteral("Taken")}};
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(bob.repository().updateSpace(space, title)));
        // Read again as the owner, to show that the refused update changed nothing besides
        // throwing.
        QCOMPARE(hl::test::waitFor(alice.repository().getSpaceById(space)).title, QStringLiteral("Open"));

        hl::test::waitFor(
            alice.repository().updateSpace(space, {{QStringLiteral("title"), QStringLiteral("Renamed")}}));
        // Read as the other user, so the new title is known to have reached the backend and not
        // just the caller's copy.
        QCOMPARE(hl::test::waitFor(bob.repository().getSpaceById(space)).title, QStringLiteral("Renamed"));
    }

    void deleteSpaceLeavesNoRowsAndNoObjects()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space =
            alice.createSpace({.title = QStringLiteral("Big"), .visibility = QStringLiteral("members_only")});
        const QString kept = alice.createSpace({.title = QStringLiteral("Kept")});
        hl::test::waitFor(alice.repository().addMember(space, bob.id()));
        // More objects than one page of a listing.
        for (int i = 0; i < 105; ++i)
            alice.addFile(space, QStringLiteral("f%1").arg(i), QStringLiteral("file%1.txt").arg(i));
        // With one chunk added, each of the four counted tables holds something: 1 space, 1
        // member, 105 files and 1 chunk. A count of 0 afterwards then says something about each of
        // them.
        addChunk(space, QStringLiteral("f0"));
        alice.addFile(kept, QStringLiteral("k0"), QStringLiteral("keep.txt"));
        // Taken while the space still exists; the objects are filed under this id and are looked
        // for after the space is gone.
        const QString storageId = alice.storageIdOf(space);
        // Makes sure the objects are there first, otherwise the empty list after the deletion
        // would prove nothing.
        QCOMPARE(objectsIn(storageId).size(), 105);

        // This call gets its own, longer wait limit, since more than a hundred objects go in one
        // deletion.
        hl::test::waitFor(alice.repository().deleteSpace(space), 60000);

        QCOMPARE(rowsOfSpace(space), 0);
        QCOMPARE(objectsIn(storageId), QStringList());
        // The second space of the same owner shows that the deletion is bound to one space and
        // does not reach further.
        QCOMPARE(objectsIn(alice.storageIdOf(kept)).size(), 1);
        QCOMPARE(rowsOf(QStringLiteral("space_files"), kept), 1);
    }

    void aRefusedDeletionLeavesRowsAndObjects()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space =
            alice.createSpace({.title = QStringLiteral("Open"), .visibility = QStringLiteral("public")});
        alice.addFile(space, QStringLiteral("f1"), QStringLiteral("a.txt"));
        alice.addFile(space, QStringLiteral("f2"), QStringLiteral("b.txt"));
        const QString storageId = alice.storageIdOf(space);

        // Not the owner.
        QVERIFY(hl::test::failureOf(bob.repository().deleteSpace(space)).has_value());
        QCOMPARE(objectsIn(storageId).size(), 2);
        // One space row and two file rows; there are no members and no chunks.
        QCOMPARE(rowsOfSpace(space), 3);

        // The owner, when the backend refuses the deletion of the rows: the files stay for them.
        {
            // Refuses only the database function that removes the rows. The objects must survive,
            // so the repository may not touch them until that function has succeeded. The block
            // ends the refusal before the counts are read.
            const RefusedPrivilege refused(QStringLiteral("execute"),
                                           QStringLiteral("function public.delete_space_complete(uuid)"));
            QVERIFY(hl::test::failureOf(alice.repository().deleteSpace(space)).has_value());
        }
        QCOMPARE(objectsIn(storageId).size(), 2);
        QCOMPARE(rowsOfSpace(space), 3);
    }

    void deleteSpaceFileRemovesObjectChunksAndRow()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString space = alice.createSpace({.title = QStringLiteral("Docs")});
        const QString storageId = alice.storageIdOf(space);
        alice.addFile(space, QStringLiteral("f1"), QStringLiteral("a.txt"));
        alice.addFile(space, QStringLiteral("f2"), QStringLiteral("b.txt"));
        addChunk(space, QStringLiteral("f1"));
        addChunk(space, QStringLiteral("f2"));

        // A name that is no file id of the space touches no row.
        hl::test::waitFor(alice.repository().deleteSpaceFile(space, storageId, QStringLiteral("nothing")));
        // An unknown id is no error: the call finishes, and both files stay listed.
        QCOMPARE(rowsOf(QStringLiteral("space_files"), space), 2);

        hl::test::waitFor(alice.repository().deleteSpaceFile(space, storageId, QStringLiteral("f1")));
        // Compares the full path, so it is known that the object of f2 stayed and not merely that
        // one object did.
        QCOMPARE(objectsIn(storageId),
                 QStringList{QStringLiteral("space_files/") + storageId + QStringLiteral("/f2")});
        QCOMPARE(rowsOf(QStringLiteral("space_files"), space), 1);
        // Each file had one chunk, so one left means the deletion took the chunks of f1 alone.
        QCOMPARE(rowsOf(QStringLiteral("space_documents"), space), 1);
        const QJsonArray files = hl::test::waitFor(alice.repository().getSpaceFileInfos(space));
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toObject().value(QStringLiteral("file_id")).toString(), QStringLiteral("f2"));
    }

    // A deletion that fails at any step says so and leaves the file listed, never half-done in silence.
    void aFailedFileDeletionThrowsAndKeepsTheRow_data()
    {
        // An empty privilege means that nothing is refused. byOwner picks the caller, and
        // objectKept tells whether the failure comes before or after the object is removed.
        QTest::addColumn<QString>("privilege");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("byOwner");
        QTest::addColumn<bool>("objectKept");
        QTest::newRow("look-up refused")
            << QStringLiteral("select") << QStringLiteral("public.space_files") << true << true;
        // The object is already gone when this step fails, but the row stays, so the user still
        // sees the file and can delete it again.
        QTest::newRow("chunk deletion refused")
            << QStringLiteral("delete") << QStringLiteral("public.space_documents") << true << false;
        // Bob can see the file of a public space but may not delete it. No privilege is taken away
        // here, so the repository has to report this case by itself.
        QTest::newRow("row the caller may not delete") << QString() << QString() << false << true;
    }
    void aFailedFileDeletionThrowsAndKeepsTheRow()
    {
        QFETCH(QString, privilege);
        QFETCH(QString, table);
        QFETCH(bool, byOwner);
        QFETCH(bool, objectKept);
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space =
            alice.createSpace({.title = QStringLiteral("Docs"), .visibility = QStringLiteral("public")});
        const QString storageId = alice.storageIdOf(space);
        alice.addFile(space, QStringLiteral("f1"), QStringLiteral("a.txt"));
        addChunk(space, QStringLiteral("f1"));
        SpacesUser &caller = byOwner ? alice : bob;
        {
            // Optional, because one data row refuses nothing. It ends with the block, before the
            // tables are read again.
            std::optional<RefusedPrivilege> refused;
            if (!privilege.isEmpty())
                refused.emplace(privilege, table);
            // Asks for the app's own exception type, not just some exception.
            QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(caller.repository().deleteSpaceFile(
                                                           space, storageId, QStringLiteral("f1"))));
        }
        QCOMPARE(rowsOf(QStringLiteral("space_files"), space), 1);
        QCOMPARE(rowsOf(QStringLiteral("space_documents"), space), 1);
        QCOMPARE(objectsIn(storageId).size(), objectKept ? 1 : 0);
    }

    void membersComeWithTheirProfiles()
    {
        SpacesUser alice(QStringLiteral("alice"));
        SpacesUser bob(QStringLiteral("bob"));
        const QString space = alice.createSpace(
            {.title = QStringLiteral("Team"), .visibility = QStringLiteral("members_only")});
        hl::test::waitFor(alice.repository().addMember(space, bob.id()));
        // Bob reads the list himself, so this also shows that a member may see it.
        const QList<hl::SpaceMember> members = hl::test::waitFor(bob.repository().getMembers(space));
        QCOMPARE(members.size(), 1);
        QCOMPARE(members.first().userId, bob.id());
        // The member row holds an id and a role; the name comes from the user's profile.
        QCOMPARE(members.first().userName, QStringLiteral("bob"));
        QCOMPARE(members.first().role, QStringLiteral("member"));

        hl::test::waitFor(alice.repository().removeMember(space, bob.id()));
        QVERIFY(hl::test::waitFor(alice.repository().getMembers(space)).isEmpty());
    }

    void downloadGivesTheBytesAndFailsForAMissingObject()
    {
        SpacesUser alice(QStringLiteral("alice"));
        const QString space = alice.createSpace({.title = QStringLiteral("Docs")});
        const QString storageId = alice.storageIdOf(space);
        alice.addFile(space, QStringLiteral("f1"), QStringLiteral("a.txt"));
        // The object is addressed by file id, while its stored bytes carry the file name given to
        // addFile.
        QCOMPARE(hl::test::waitFor(alice.repository().downloadFile(storageId, QStringLiteral("f1"))),
                 QByteArray("bytes of a.txt"));
        // A missing object must be an error, since empty bytes would look like an empty file.
        QVERIFY(hl::test::failureOf(alice.repository().downloadFile(storageId, QStringLiteral("nope")))
                    .has_value());
    }
};

// The class has Q_OBJECT and lives in a source file, so its moc output must be included below the
// class; without it the test does not link.
HL_REGISTER_TEST(SpacesRepositoryTest);
#include "tst_spaces_repository.moc"
