/*
 * Exercises the note repository against real rows: lists and their order, likes, folders, forks,
 * links, merge requests and the version check on saving. Most tests write through one user's
 * repository, then read back through the repository or by direct SQL, so a call that merely
 * completes is not taken as proof. Alice usually owns the rows, and Bob shows what another user
 * can see or change. The backend is shared by all the tests: it is reset before each one, and a
 * test that changes its settings has to put them back.
 */
#include "base/error/app_exception.h"
#include "features/notes/models/folder_model.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Builds an unsaved note, with no id, created at a fixed hour plus the given minute, so a test
// sets the list order by the minute and not by the order of inserting. Minute 30 gives 10:30 UTC.
// It has to lie within 0 to 59, as QTime is invalid beyond that. The shared flag sets both sharing
// and forking.
NoteModel newNote(const NotesUser &owner, const QString &title, int minute, bool shared = false)
{
    const QString text = title + u'\n';
    return NoteModel{.id = std::nullopt,
                     .title = title,
                     .content = QJsonArray{QJsonObject{{QStringLiteral("insert"), text}}},
                     .creatorId = owner.id(),
                     .isShared = shared,
                     .canFork = shared,
                     .createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, minute), Qt::UTC)};
}

// Keeps the order of the list, since the callers compare order as well as content.
QStringList titles(const QList<NoteModel> &notes)
{
    QStringList out;
    for (const NoteModel &note : notes)
        out.append(note.title);
    return out;
}

// The row cap of the gateway for the long-list test: a few pages make a long list.
constexpr int listRowCap = 6;

// Counts the stored rows by direct SQL and not through a user's repository. The result is text,
// hence comparisons with "0" or "1". The table name is joined into the statement because SQL takes
// no parameter in that place, so pass only fixed names.
QString countOf(const QString &table)
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.") + table);
}

} // namespace

class NoteRepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void listsOldestFirstWithCountedLikes()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        hl::NoteRepository &notes = alice.repository();
        // The later note is inserted first, so a list in order of inserting would fail the checks
        // below.
        hl::test::waitFor(notes.insertNote(newNote(alice, QStringLiteral("later"), 30)));
        const QString early =
            hl::test::waitFor(notes.insertNote(newNote(alice, QStringLiteral("early"), 10)));
        // Minute 20 falls between Alice's 10 and 30, so the shared note has to be sorted in among
        // hers and not appended. The private one, at minute 5, would come first if it were let
        // through.
        hl::test::waitFor(bob.repository().insertNote(newNote(bob, QStringLiteral("bob shared"), 20, true)));
        hl::test::waitFor(bob.repository().insertNote(newNote(bob, QStringLiteral("bob private"), 5)));
        QCOMPARE(titles(hl::test::waitFor(notes.fetchMyNotes(alice.id()))), QStringList({"early", "later"}));
        QCOMPARE(titles(hl::test::waitFor(notes.fetchAllAccessibleNotes(alice.id()))),
                 QStringList({"early", "bob shared", "later"}));

        // Liking twice takes the like back and leaves no row.
        QVERIFY(hl::test::waitFor(notes.toggleNoteLike(early, alice.id())));
        // The count has to agree in the list and in the single read.
        QCOMPARE(hl::test::waitFor(notes.fetchMyNotes(alice.id())).first().likesCount, 1);
        QCOMPARE(hl::test::waitFor(notes.getNote(early)).likesCount, 1);
        // The toggle returns whether the note is liked afterwards: true the first time, false now.
        QVERIFY(!hl::test::waitFor(notes.toggleNoteLike(early, alice.id())));
        QCOMPARE(countOf(QStringLiteral("note_likes")), QStringLiteral("0"));
    }

    // A list longer than the server's row cap, read in key ranges: every own note once, in order,
    // with its like count; notes made at the same moment (across the ends of pages) ordered by id, and
    // other users' notes, shared or not, left out. However the count falls against the pages.
    void aLongListIsReadWholeInOrder_data()
    {
        // With a cap of 6, the first case has 18 notes and ends exactly with a page, so the reader
        // must also stop rightly after a full last page. The second has 26, four full pages and a
        // last one of 2.
        QTest::addColumn<int>("count");
        QTest::newRow("full pages") << 3 * listRowCap;
        QTest::newRow("pages and a bit") << 4 * listRowCap + 2;
    }
    void aLongListIsReadWholeInOrder()
    {
        QFETCH(int, count);
        LocalBackend &backend = LocalBackend::instance();
        backend.setMaxRows(listRowCap);
        // The cap belongs to the shared backend, and a failed check returns early from the test,
        // so a scope guard lifts it on every way out.
        const auto uncapped = qScopeGuard([&backend] { backend.setMaxRows(0); });
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        // Three notes a minute, so that most pages end inside a minute.
        const QString notes = QStringLiteral(
            "insert into public.notes (title, creator_id, is_shared, created_at) "
            "select 'note ' || g, $1, $3, timestamptz '2026-12-14 10:00Z' + (g / 3) * interval '1 minute' "
            "from generate_series(1, $2::int) g");
        // Integer division puts g = 1 and 2 in minute 0, 3 to 5 in minute 1 and 6 to 8 in minute
        // 2. The first six notes in order therefore end after one note of minute 2, and a reader
        // going on from the time alone would skip or repeat the others. Bob's notes fall in the
        // same minutes, so they would mix in if the list were not limited to its owner.
        backend.sql(notes, {alice.id(), count, false});
        backend.sql(notes, {bob.id(), count / 2, true});
        backend.sql(notes, {bob.id(), 3, false});
        // Picks the third note from the newest end and gives it two likes, one from each user.
        // Every other note must show 0, so a count put on the wrong note is caught.
        const QString liked = backend.sqlValue(
            QStringLiteral("select id::text from public.notes where creator_id = $1 order by created_at desc, id "
                           "limit 1 offset 2"),
            {alice.id()});
        backend.sql(QStringLiteral("insert into public.note_likes (note_id, user_id) values ($1, $2), ($1, $3)"),
                    {liked, alice.id(), bob.id()});

        // This list is read without the texts, which is why contentRead must be false for each
        // note below.
        const QList<NoteModel> listed = hl::test::waitFor(alice.repository().fetchMyNoteList(alice.id()));
        QStringList ids;
        for (const NoteModel &note : listed) {
            ids << note.id.value_or(QString());
            QCOMPARE(note.likesCount, note.id == liked ? 2 : 0);
            QVERIFY(!note.contentRead);
        }
        QStringList expected;
        // The ids are made by the database, so the expected order among notes of one moment can
        // only be asked from it. Comparing the whole id lists catches a missing, doubled or
        // misplaced note at once.
        for (const QStringList &row : backend.sql(
                 QStringLiteral("select id::text from public.notes where creator_id = $1 order by created_at, id"),
                 {alice.id()}))
            expected << row.value(0);
        QCOMPARE(ids, expected);
    }

    void writesToOthersRowsChangeNothing()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString noteId =
            hl::test::waitFor(alice.repository().insertNote(newNote(alice, QStringLiteral("mine"), 1, true)));
        const QString folderId = hl::test::waitFor(
            alice.repository().insertFolder(hl::FolderModel{.id = std::nullopt,
                                                            .creatorId = alice.id(),
                                                            .folderName = QStringLiteral("Work"),
                                                            .createdAt = QDateTime::currentDateTime(),
                                                            .parentId = std::nullopt}));
        // Bob passes his own id with each write. All five writes are expected to complete without
        // an exception, so only the rows read back through Alice's repository show that they had
        // no effect.
        hl::NoteRepository &intruder = bob.repository();
        // The note is shared, so Bob can read it; what is tested is that reading does not let him
        // write.
        NoteModel changed = hl::test::waitFor(intruder.getNote(noteId));
        changed.title = QStringLiteral("changed");
        hl::test::waitFor(intruder.updateNote(changed, bob.id()));
        hl::test::waitFor(intruder.deleteNote(noteId, bob.id()));
        // Taken from Alice's list, because Bob's own list does not hold the folder, as the last
        // check shows.
        hl::FolderModel folder = hl::test::waitFor(alice.repository().fetchMyFolders(alice.id())).first();
        folder.folderName = QStringLiteral("Renamed");
        hl::test::waitFor(intruder.updateFolder(folder, bob.id()));
        // Tries to make the folder its own parent. A write that got through would show as a
        // parentId below.
        hl::test::waitFor(intruder.updateFolderParent(folderId, folderId, bob.id()));
        hl::test::waitFor(intruder.deleteFolder(folderId, bob.id()));

        QCOMPARE(hl::test::waitFor(alice.repository().getNote(noteId)).title, QStringLiteral("mine"));
        const hl::FolderModel kept = hl::test::waitFor(alice.repository().fetchMyFolders(alice.id())).first();
        QCOMPARE(kept.folderName, QStringLiteral("Work"));
        QCOMPARE(kept.parentId, std::nullopt);
        QVERIFY(hl::test::waitFor(intruder.fetchMyFolders(bob.id())).isEmpty());
    }

    // The two refusals differ. A note without an id is reported on the console and the call
    // completes, while a folder without an id makes the call throw an AppException.
    void unsavedRowsAreRefusedBeforeAnyRequest()
    {
        NotesUser alice(QStringLiteral("alice"));
        hl::test::ConsoleCapture console;
        hl::test::waitFor(
            alice.repository().updateNote(newNote(alice, QStringLiteral("unsaved"), 1), alice.id()));
        QVERIFY(console.lines().contains(QStringLiteral("Error: Cannot update note with null ID")));
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(alice.repository().updateFolder(
                                                       hl::FolderModel{}, alice.id())));
    }

    // A note from the list read without texts holds an empty text that stands for nothing: no write of
    // a note's text takes it, and the stored text stays.
    void aNoteListedWithoutItsTextIsNeverWritten_data()
    {
        // The value picks the repository call in the test, one row for each way of writing a
        // note's text. Any value other than the first three falls to the fork.
        QTest::addColumn<QString>("write");
        QTest::newRow("update") << QStringLiteral("update");
        QTest::newRow("update over its version") << QStringLiteral("version");
        QTest::newRow("insert") << QStringLiteral("insert");
        QTest::newRow("fork snapshot") << QStringLiteral("fork");
    }

    void aNoteListedWithoutItsTextIsNeverWritten()
    {
        QFETCH(QString, write);
        NotesUser alice(QStringLiteral("alice"));
        hl::NoteRepository &notes = alice.repository();
        const QString id = hl::test::waitFor(notes.insertNote(newNote(alice, QStringLiteral("kept"), 1)));
        NoteModel listed = hl::test::waitFor(notes.fetchMyNoteList(alice.id())).first();
        QVERIFY(listed.content.isEmpty());
        // Changed so that a write that got through would show in the stored title as well as in
        // the text.
        listed.title = QStringLiteral("renamed");
        bool refused = false;
        try {
            if (write == u"update")
                hl::test::waitFor(notes.updateNote(listed, alice.id()));
            else if (write == u"version")
                hl::test::waitFor(notes.updateNoteUnlessChanged(listed, alice.id()));
            else if (write == u"insert")
                hl::test::waitFor(notes.insertNote(listed));
            else
                hl::test::waitFor(notes.createFork(listed, alice.id(), id));
        } catch (const hl::AppException &) {
            // Only an AppException counts as the refusal. Any other exception is not caught here
            // and fails the test.
            refused = true;
        }
        QVERIFY(refused);
        // Being refused is not enough: the row must still hold its first title and text. The
        // counts then show that the insert added no second note and the fork left no snapshot.
        const NoteModel stored = hl::test::waitFor(notes.getNote(id));
        QCOMPARE(stored.title, QStringLiteral("kept"));
        QCOMPARE(stored.content, newNote(alice, QStringLiteral("kept"), 1).content);
        QCOMPARE(countOf(QStringLiteral("notes")), QStringLiteral("1"));
        QCOMPARE(countOf(QStringLiteral("note_forks")), QStringLiteral("0"));
    }

    // The text read when a listed note opens: the row's title, text and version as stored then.
    void aListedNoteTakesItsTextFromItsRow()
    {
        NotesUser alice(QStringLiteral("alice"));
        hl::NoteRepository &notes = alice.repository();
        const QString id = hl::test::waitFor(notes.insertNote(newNote(alice, QStringLiteral("first"), 1)));
        // Listed while the title is still "first". The row changes after this, so the text read
        // below has to come from the row and not from anything kept since the listing.
        QVERIFY(!hl::test::waitFor(notes.fetchMyNoteList(alice.id())).first().contentRead);
        NoteModel changed = hl::test::waitFor(notes.getNote(id));
        changed.title = QStringLiteral("second");
        changed.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("second\n")}}};
        hl::test::waitFor(notes.updateNote(changed, alice.id()));
        const hl::StoredNoteText text = hl::test::waitFor(notes.fetchNoteText(id));
        const NoteModel stored = hl::test::waitFor(notes.getNote(id));
        QCOMPARE(text.title, QStringLiteral("second"));
        QCOMPARE(text.content, changed.content);
        QCOMPARE(text.updatedAt, stored.updatedAt);
        // With the row gone, reading its text must fail and not give an empty text, which could be
        // taken for the note's content.
        LocalBackend::instance().sql(QStringLiteral("delete from public.notes"));
        QVERIFY_THROWS_EXCEPTION(std::exception, hl::test::waitFor(notes.fetchNoteText(id)));
    }

    // Publishing and likes leave the text's version as it is; a save made over it is written. A change
    // of the title or the text makes a new one, and the save is refused with the row as it is now.
    void aSaveIsWrittenOnlyOverItsVersion_data()
    {
        // The first column names what happens to the row between loading and saving, the second
        // whether the save should go through. An empty name matches no branch, so nothing happens
        // in between.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("published") << QStringLiteral("publish") << true;
        QTest::newRow("liked") << QStringLiteral("like") << true;
        QTest::newRow("text changed") << QStringLiteral("text") << false;
        QTest::newRow("title changed") << QStringLiteral("title") << false;
    }

    void aSaveIsWrittenOnlyOverItsVersion()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, written);
        NotesUser alice(QStringLiteral("alice"));
        hl::NoteRepository &notes = alice.repository();
        const QString id = hl::test::waitFor(notes.insertNote(newNote(alice, QStringLiteral("draft"), 1)));
        // The version the later save is made over. It is read before the change in between, so its
        // updatedAt is the old one whenever that change makes a new version.
        const NoteModel loaded = hl::test::waitFor(notes.getNote(id));
        QVERIFY(loaded.updatedAt);
        // Holds what the row should look like if the save is refused. Each branch that writes it
        // changes only one of title and text, so either change alone must be enough to refuse.
        NoteModel elsewhere = loaded;
        if (meanwhile == u"publish") {
            const NoteModel published = hl::test::waitFor(notes.updateNoteSharing(id, true, alice.id()));
            QVERIFY(published.isShared && published.canFork);
        } else if (meanwhile == u"like") {
            hl::test::waitFor(notes.toggleNoteLike(id, alice.id()));
        } else if (meanwhile == u"text") {
            elsewhere.content =
                QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("draft, other\n")}}};
            hl::test::waitFor(notes.updateNote(elsewhere, alice.id()));
        } else if (meanwhile == u"title") {
            elsewhere.title = QStringLiteral("renamed");
            hl::test::waitFor(notes.updateNote(elsewhere, alice.id()));
        }

        // Starts from loaded and not from elsewhere, so it carries the version from before the
        // change, like an editor that has not heard of it.
        NoteModel typed = loaded;
        typed.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("draft, typed\n")}}};
        const hl::NoteUpdate outcome = hl::test::waitFor(notes.updateNoteUnlessChanged(typed, alice.id()));
        const NoteModel stored = hl::test::waitFor(notes.getNote(id));
        // Exactly one of the two is set: the new version when the save was written, the current
        // row when it was refused.
        QCOMPARE(outcome.writtenVersion.has_value(), written);
        QCOMPARE(outcome.current.has_value(), !written);
        if (written) {
            QCOMPARE(stored.content, typed.content);
            // The version handed back is the stored one, so a next save can be made over it. It
            // must also differ from the loaded one, or a second save over the old version would
            // still pass.
            QCOMPARE(stored.updatedAt, outcome.writtenVersion);
            QVERIFY(stored.updatedAt != loaded.updatedAt);
        } else {
            // The refused text must have left no trace: the row holds what the change in between
            // wrote. Reading outcome.current is allowed here, since the check above ends the test
            // if it is not set.
            QCOMPARE(stored.content, elsewhere.content);
            QCOMPARE(stored.title, elsewhere.title);
            QCOMPARE(outcome.current->content, stored.content);
            QCOMPARE(outcome.current->updatedAt, stored.updatedAt);
        }
    }

    void linksAreCountedAndAFailedCountIsAFailure()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString target = hl::test::waitFor(
            alice.repository().insertNote(newNote(alice, QStringLiteral("target"), 1, true)));
        // Bob's source note is private, yet its link still counts for Alice below: the count
        // depends on the link and not on whether she can read the note it comes from.
        const QString source =
            hl::test::waitFor(bob.repository().insertNote(newNote(bob, QStringLiteral("source"), 2)));
        QCOMPARE(hl::test::waitFor(alice.repository().getQuotesCount(target)), 0);
        hl::test::waitFor(bob.repository().createNoteRelation(hl::NoteRelationModel{
            .id = std::nullopt, .sourceNoteId = source, .targetNoteId = target, .creatorId = bob.id()}));
        // Alice counts Bob's link to her note, but lists only her own links.
        QCOMPARE(hl::test::waitFor(alice.repository().getQuotesCount(target)), 1);
        QVERIFY(hl::test::waitFor(alice.repository().getRelationsNote(target, alice.id())).isEmpty());
        // The same query run by Bob finds the link, so Alice's empty list comes from whose link it
        // is and not from a wrong target.
        QCOMPARE(hl::test::waitFor(bob.repository().getRelationsNote(target, bob.id())).size(), 1);

        // A link written as somebody else is refused: printed, and the caller is told.
        hl::test::ConsoleCapture console;
        // Alice writes with Bob's id as creator. failureOf gives something that tests true when
        // the call failed, so QVERIFY here asks for a failure.
        QVERIFY(hl::test::failureOf(alice.repository().createNoteRelation(hl::NoteRelationModel{
            .id = std::nullopt, .sourceNoteId = target, .targetNoteId = source, .creatorId = bob.id()})));
        QCOMPARE(console.lines().filter(QStringLiteral("Error ... can't update..")).size(), 1);
        // Still only Bob's link from above; the refused one left no row.
        QCOMPARE(countOf(QStringLiteral("note_relations")), QStringLiteral("1"));

        // A count the backend refuses is a failure, never "nobody links here".
        std::optional<hl::test::RefusedPrivilege> refused;
        // Held in an optional so that the refusal can be ended by hand. The reset comes before the
        // checks, so the privilege is taken away for just the one call.
        refused.emplace(QStringLiteral("select"), QStringLiteral("public.note_relations"));
        const auto failed = hl::test::failureOf(alice.repository().getQuotesCount(target));
        refused.reset();
        QVERIFY(failed);
        QCOMPARE(console.lines().filter(QStringLiteral("Error getting quotes count: ")).size(), 1);
    }

    void ownRequestsStreamNewestFirst()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString noteId = hl::test::waitFor(
            alice.repository().insertNote(newNote(alice, QStringLiteral("shared"), 1, true)));
        hl::NoteRepository &requests = bob.repository();
        const NoteModel note = hl::test::waitFor(requests.getNote(noteId));
        // Both requests share this snapshot as their base, while each has a fork of its own.
        const QString snapshot = hl::test::waitFor(requests.createFork(note, bob.id(), noteId));
        const QString first = hl::test::waitFor(requests.createFork(note, bob.id(), noteId));
        const QString second = hl::test::waitFor(requests.createFork(note, bob.id(), noteId));
        hl::test::waitFor(requests.createMergeRequest(bob.id(), QStringLiteral("d"), first, noteId, snapshot,
                                                      QStringLiteral("older")));
        // Sets the two requests apart in time, as the order newest first is what the test checks.
        QTest::qWait(20);
        hl::test::waitFor(requests.createMergeRequest(bob.id(), QStringLiteral("d"), second, noteId, snapshot,
                                                      QStringLiteral("newer")));
        hl::ProviderContainer &providers = bob.providers();
        const hl::Subscription own = providers.watch(hl::userMergeRequestsProvider(bob.id()), [] {});
        // Gives an empty list while the provider has no value. That cannot hide a failure here,
        // because the awaited list has two entries.
        const auto shown = [&] {
            QStringList out;
            const auto state = providers.read(hl::userMergeRequestsProvider(bob.id()));
            if (state.hasValue()) {
                for (const hl::MergeRequestModel &request : state.value())
                    out.append(request.title);
            }
            return out;
        };
        QTRY_COMPARE(shown(), QStringList({"newer", "older"}));
    }
};

// The test class is declared with Q_OBJECT in a .cpp file, so the moc file has to be included
// after it; without that the class's meta-object code would be missing when linking.
HL_REGISTER_TEST(NoteRepositoryTest);
#include "tst_note_repository.moc"
