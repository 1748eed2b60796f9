/*
 * Takes a merge request through its life against the local backend: Bob likes Alice's shared note,
 * forks it, and asks for his edit to be merged. propose() builds that starting state, and the
 * tests then accept, reject, withdraw or block the request through the view model or repository of
 * one user or the other. Results are checked both through the repositories and by direct SQL, so a
 * correct answer in memory does not hide a wrong row. Calls that return tasks are run to
 * completion with waitFor, which makes the order of the statements the order of the writes.
 */
#include "base/error/app_exception.h"
#include "document/document_reader.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/view_models/merge_proposal.h"
#include "features/notes/view_models/note_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::AppException;
using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Builds a document holding a single insert: "two eggs" becomes [{"insert": "two eggs\n"}].
QJsonArray textDocument(const QString &text)
{
    // The closing newline belongs to the document text, which is why plain text read back from a
    // note is compared with the expected text plus a newline.
    const QString line = text + u'\n';
    return QJsonArray{QJsonObject{{QStringLiteral("insert"), line}}};
}

// The id is bound to $1 rather than pasted into the query. The value comes straight from the
// database, past the view models and whatever state they hold.
QString sqlValue(const QString &query, const QString &id)
{
    return LocalBackend::instance().sqlValue(query, {id});
}

QString status(const QString &requestId)
{
    return sqlValue(QStringLiteral("select status from public.merge_requests where id = $1"), requestId);
}

// Runs the task to its end and turns an AppException into its message. An empty result means the
// task finished without one; an exception of another type passes through and fails the test.
QString errorOf(QCoro::Task<void> &&task)
{
    try {
        hl::test::waitFor(std::move(task));
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

// Alice's shared, forkable note with one like (Bob's), and Bob's request to change it.
struct Proposal
{
    // Alice's original, the note that an accepted request writes to.
    QString noteId;
    QString requestId;
    // Fork of the note as it stood before Bob's edit, handed to the request as the earlier
    // version.
    QString snapshotId;
    // Fork that carries Bob's title and text; the request is found by this id.
    QString proposalId;
    // The creation time as the database prints it, kept to show later that a merge leaves it
    // alone.
    QString createdAt;
};

// Leaves one note, one like, two forks and one open request behind. The order matters: the note
// must exist before it is liked or forked, and both forks before the request that names them.
Proposal propose(NotesUser &alice, NotesUser &bob, const QString &proposedTitle)
{
    Proposal proposal;
    // The id is left out because insertNote returns it. The fixed creation time differs from any
    // stamp a merge would write at the time of the run.
    const NoteModel note{.id = std::nullopt,
                         .title = QStringLiteral("Recipe"),
                         .content = textDocument(QStringLiteral("two eggs")),
                         .creatorId = alice.id(),
                         .isShared = true,
                         .canFork = true,
                         .createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)};
    proposal.noteId = hl::test::waitFor(alice.repository().insertNote(note));
    // Bob has no like on the new note yet, so the toggle adds one. It comes before the note is
    // fetched and forked.
    hl::test::waitFor(bob.repository().toggleNoteLike(proposal.noteId, bob.id()));
    // Taken as text in SQL because QDateTime holds milliseconds only and would drop finer digits.
    proposal.createdAt =
        sqlValue(QStringLiteral("select created_at::text from public.notes where id = $1"), proposal.noteId);

    // Forks and request are made through Bob's own providers, since later tests depend on the
    // request being his and the note being Alice's.
    hl::NoteViewModel &model = *bob.providers().notifier(hl::noteProvider);
    const NoteModel found = hl::test::waitFor(bob.repository().getNote(proposal.noteId));
    // The unedited note is forked first, so the snapshot keeps "two eggs" whatever either user
    // writes afterwards.
    proposal.snapshotId = hl::test::waitFor(model.createFork(bob.id(), found, proposal.noteId));
    NoteModel edited = found;
    edited.title = proposedTitle;
    edited.content = textDocument(QStringLiteral("three eggs"));
    proposal.proposalId = hl::test::waitFor(model.createFork(bob.id(), edited, proposal.noteId));
    // After the description come the proposal, the original and the snapshot, in that order; all
    // are plain ids, so a swap would still compile.
    hl::test::waitFor(model.createMergeRequest(bob.id(), QStringLiteral("more eggs"), proposal.proposalId,
                                               proposal.noteId, proposal.snapshotId, QStringLiteral("Eggs")));
    // Looks the request up by its proposal fork, which was created a moment ago and belongs to
    // this request alone.
    proposal.requestId =
        sqlValue(QStringLiteral("select id from public.merge_requests where forked_note_id = $1"),
                 proposal.proposalId);
    return proposal;
}

} // namespace

class MergeRequestsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests reuse the names alice and bob and count rows over whole tables, so leftovers from
    // an earlier test would upset them.
    void init() { LocalBackend::instance().reset(); }

    // Title and content come from the proposal, while sharing flags, creator, like count and
    // creation time stay those of the original.
    void acceptReplacesTheTextOnly()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const Proposal proposal = propose(alice, bob, QStringLiteral("Better recipe"));
        QVERIFY(!proposal.requestId.isEmpty());
        hl::NoteViewModel &model = *alice.providers().notifier(hl::noteProvider);

        hl::test::waitFor(model.acceptMergeRequest(proposal.requestId, alice.id()));
        const NoteModel merged = hl::test::waitFor(alice.repository().getNote(proposal.noteId));
        QCOMPARE(merged.title, QStringLiteral("Better recipe"));
        QCOMPARE(merged.content, textDocument(QStringLiteral("three eggs")));
        QVERIFY(merged.isShared && merged.canFork);
        QCOMPARE(merged.creatorId, alice.id());
        QCOMPARE(merged.likesCount, 1);
        QCOMPARE(sqlValue(QStringLiteral("select created_at::text from public.notes where id = $1"),
                          proposal.noteId),
                 proposal.createdAt);
        QCOMPARE(status(proposal.requestId), QStringLiteral("merged"));

        // Once decided, a request cannot be accepted again.
        QCOMPARE(
            errorOf(model.acceptMergeRequest(proposal.requestId, alice.id())),
            QStringLiteral("Failed to accept merge request: Cannot accept merge request that is not open"));
        // Rejecting does not look at the status.
        hl::test::waitFor(model.rejectMergeRequest(proposal.requestId));
        QCOMPARE(status(proposal.requestId), QStringLiteral("rejected"));
    }

    // The note changed after the request was made: accepting keeps what changed since unless the
    // proposal changed the same line, which is refused with nothing written.
    void acceptingOntoANoteChangedSinceTheRequest_data()
    {
        // An empty expected text marks a row where accepting must end in a conflict.
        QTest::addColumn<QString>("noteNow");
        QTest::addColumn<QString>("expected");
        // From the base "two eggs", Bob changed the first line and Alice added a second. The edits
        // do not touch, so both survive as "three eggs" and "salt".
        QTest::newRow("another line added") << QStringLiteral("two eggs\nsalt")
                                            << QStringLiteral("three eggs\nsalt");
        // Both sides rewrote the base line "two eggs", Bob to "three eggs" and Alice to "four
        // eggs", so neither can win.
        QTest::newRow("the same line changed") << QStringLiteral("four eggs") << QString();
    }

    void acceptingOntoANoteChangedSinceTheRequest()
    {
        QFETCH(QString, noteNow);
        QFETCH(QString, expected);
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        // The proposal keeps the title "Recipe", which leaves the text as the only difference to
        // merge.
        const Proposal proposal = propose(alice, bob, QStringLiteral("Recipe"));
        NoteModel changed = hl::test::waitFor(alice.repository().getNote(proposal.noteId));
        changed.content = textDocument(noteNow);
        // Has to follow propose(), so that the snapshot still holds the older text.
        hl::test::waitFor(alice.repository().updateNote(changed, alice.id()));
        hl::NoteViewModel &model = *alice.providers().notifier(hl::noteProvider);

        const QString error = errorOf(model.acceptMergeRequest(proposal.requestId, alice.id()));
        const NoteModel after = hl::test::waitFor(alice.repository().getNote(proposal.noteId));
        if (expected.isEmpty()) {
            QCOMPARE(error, QStringLiteral("Failed to accept merge request: ") + hl::mergeConflictText);
            QCOMPARE(after.content, textDocument(noteNow));
            QCOMPARE(status(proposal.requestId), QStringLiteral("open"));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Compared as plain text, so the result does not depend on how the merge splits the
        // content into inserts.
        QCOMPARE(hl::document::readDocument(after.content).document.plainText(), expected + u'\n');
        QCOMPARE(status(proposal.requestId), QStringLiteral("merged"));
    }

    // An empty proposed title makes the check after the write fail. The note must then get its old
    // title and text back, and the request must stay open.
    void failedVerificationRestoresTheNote()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const Proposal proposal = propose(alice, bob, QString());
        hl::NoteViewModel &model = *alice.providers().notifier(hl::noteProvider);

        const QString error = errorOf(model.acceptMergeRequest(proposal.requestId, alice.id()));
        QVERIFY2(error.startsWith(
                     QStringLiteral("Failed to accept merge request: Note update verification failed")),
                 qPrintable(error));
        const NoteModel kept = hl::test::waitFor(alice.repository().getNote(proposal.noteId));
        QCOMPARE(kept.title, QStringLiteral("Recipe"));
        QCOMPARE(kept.content, textDocument(QStringLiteral("two eggs")));
        QCOMPARE(status(proposal.requestId), QStringLiteral("open"));
    }

    // Refusals come in two forms: accepting fails with an error, while rejecting, updating and
    // deleting finish without one and change nothing. For the quiet ones only the rows read back
    // afterwards tell.
    void onlyTheNoteOwnerDecides()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const Proposal proposal = propose(alice, bob, QStringLiteral("Bob's recipe"));
        hl::NoteViewModel &model = *bob.providers().notifier(hl::noteProvider);

        const QString error = errorOf(model.acceptMergeRequest(proposal.requestId, bob.id()));
        QVERIFY2(error.startsWith(QStringLiteral("Failed to accept merge request: ")), qPrintable(error));
        QCOMPARE(hl::test::waitFor(alice.repository().getNote(proposal.noteId)).title,
                 QStringLiteral("Recipe"));
        QCOMPARE(status(proposal.requestId), QStringLiteral("open"));
        // The backend leaves another user's request as it is.
        hl::test::waitFor(model.rejectMergeRequest(proposal.requestId));
        QCOMPARE(status(proposal.requestId), QStringLiteral("open"));
        // And another user's note.
        NoteModel hijack = hl::test::waitFor(bob.repository().getNote(proposal.noteId));
        hijack.title = QStringLiteral("Hijacked");
        hl::test::waitFor(bob.repository().updateNote(hijack, bob.id()));
        hl::test::waitFor(bob.repository().deleteNote(proposal.noteId, bob.id()));
        // Covers both calls above: the title shows the update had no effect, and finding the note
        // at all shows it was not deleted.
        QCOMPARE(hl::test::waitFor(alice.repository().getNote(proposal.noteId)).title,
                 QStringLiteral("Recipe"));
    }

    void withdrawingRemovesRequestAndSnapshots()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const Proposal proposal = propose(alice, bob, QStringLiteral("Better recipe"));
        // Adds up requests and forks. After propose() that is 1 request + 2 forks = 3, and a full
        // withdrawal brings it to 0.
        const auto remaining = [&] {
            return LocalBackend::instance()
                .sqlValue(QStringLiteral("select (select count(*) from public.merge_requests) + "
                                         "(select count(*) from public.note_forks)"))
                .toInt();
        };
        QCOMPARE(remaining(), 3);
        // The note's owner cannot withdraw someone else's request.
        hl::test::waitFor(alice.repository().deleteMergeRequestAndFork(proposal.requestId));
        QCOMPARE(remaining(), 3);
        hl::test::waitFor(bob.repository().deleteMergeRequestAndFork(proposal.requestId));
        QCOMPARE(remaining(), 0);
        // Withdrawing a request that is already gone throws, unlike Alice's attempt on an existing
        // one, which ended quietly.
        QVERIFY_THROWS_EXCEPTION(
            AppException, hl::test::waitFor(bob.repository().deleteMergeRequestAndFork(proposal.requestId)));
    }

    void forkOfAnUnreadableNoteIsRefused()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const NoteModel secret{.id = std::nullopt,
                               .title = QStringLiteral("Secret"),
                               .content = textDocument(QStringLiteral("x")),
                               .creatorId = alice.id(),
                               .createdAt = QDateTime::currentDateTime()};
        const QString noteId = hl::test::waitFor(alice.repository().insertNote(secret));
        hl::NoteViewModel &model = *bob.providers().notifier(hl::noteProvider);
        // Bob is handed the note's fields directly, so the refusal has to come from createFork
        // itself and not from an earlier failed read.
        QVERIFY_THROWS_EXCEPTION(AppException, hl::test::waitFor(model.createFork(bob.id(), secret, noteId)));
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.note_forks")),
                 QStringLiteral("0"));
    }

    void providersFollowTheRows()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const Proposal proposal = propose(alice, bob, QStringLiteral("Better recipe"));
        hl::ProviderContainer &providers = alice.providers();
        // The subscriptions are held in locals until the test ends, so the three providers stay
        // watched while the rows change. The callbacks are empty because the test polls the state
        // instead.
        const hl::Subscription requests = providers.watch(hl::mergeRequestsProvider(proposal.noteId), [] {});
        const hl::Subscription note = providers.watch(hl::selectedNoteProvider(proposal.noteId), [] {});
        const hl::Subscription fork = providers.watch(hl::selectedForkProvider(proposal.proposalId), [] {});
        // Gives an empty list while the provider has no value, so the polling comparisons simply
        // try again.
        const auto statuses = [&] {
            const auto state = providers.read(hl::mergeRequestsProvider(proposal.noteId));
            QStringList out;
            if (state.hasValue()) {
                for (const hl::MergeRequestModel &request : state.value())
                    out.append(request.status);
            }
            return out;
        };
        QTRY_COMPARE(statuses(), QStringList{QStringLiteral("open")});
        // Waits for the value first, because the next statement calls value() without a check.
        QTRY_VERIFY(providers.read(hl::selectedForkProvider(proposal.proposalId)).hasValue());
        QCOMPARE(providers.read(hl::selectedForkProvider(proposal.proposalId)).value().title,
                 QStringLiteral("Better recipe"));
        QCOMPARE(
            hl::test::waitFor(providers.future(hl::selectedMergeRequestProvider(proposal.requestId))).title,
            QStringLiteral("Eggs"));

        hl::test::waitFor(
            providers.notifier(hl::noteProvider)->acceptMergeRequest(proposal.requestId, alice.id()));
        // Polled rather than compared once, since the watched providers may catch up only after
        // the accept has returned.
        QTRY_COMPARE(statuses(), QStringList{QStringLiteral("merged")});
        QTRY_COMPARE(providers.read(hl::selectedNoteProvider(proposal.noteId)).value().title,
                     QStringLiteral("Better recipe"));

        hl::test::waitFor(alice.repository().deleteNote(proposal.noteId, alice.id()));
        // A deleted note turns its provider into an error instead of leaving the last value in
        // place.
        QTRY_VERIFY(providers.read(hl::selectedNoteProvider(proposal.noteId)).hasError());
        QCOMPARE(providers.read(hl::selectedNoteProvider(proposal.noteId)).errorText(),
                 QStringLiteral("Note not found"));
    }
};

// The class is defined in a source file, so its moc output is included below; without it the
// Q_OBJECT parts would not link.
HL_REGISTER_TEST(MergeRequestsTest);
#include "tst_merge_requests.moc"
