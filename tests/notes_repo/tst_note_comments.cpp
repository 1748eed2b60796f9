/*
 * Runs the comment providers for one note with two signed-in users against the local backend.
 * Bob's container watches both the live stream and the notifier's own list, while Alice acts
 * through hers, so her changes have to reach Bob by way of the backend. One test follows adds and
 * deletes through both lists, the other follows refused operations into the notifier's error state
 * and out again. Waiting for the first empty list comes before any write.
 */
#include "backend/supabase_client.h"
#include "features/notes/view_models/note_comment_notifier.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::NoteCommentModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Flattens a provider state into strings that can be compared. A state without a usable list gives
// the single entry "error" or "loading", so it can never pass for the empty list of a note without
// comments. An error wins even when a value is still held beside it.
QStringList contents(const hl::AsyncValue<QList<NoteCommentModel>> &state)
{
    if (!state.hasValue() || state.hasError())
        return {state.hasError() ? QStringLiteral("error") : QStringLiteral("loading")};
    QStringList out;
    for (const NoteCommentModel &comment : state.value())
        out.append(comment.content);
    return out;
}

// Inserted through the owner's repository and shared, since the tests have Bob comment on a note
// of Alice's. Returns the stored id.
QString sharedNote(NotesUser &owner)
{
    const hl::NoteModel note{.id = std::nullopt,
                             .title = QStringLiteral("Open note"),
                             .content =
                                 QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")}}},
                             .creatorId = owner.id(),
                             .isShared = true,
                             .createdAt = QDateTime::currentDateTime()};
    return hl::test::waitFor(owner.repository().insertNote(note));
}

} // namespace

class NoteCommentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void listsFollowAddsAndDeletes()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString noteId = sharedNote(alice);
        hl::ProviderContainer &providers = bob.providers();
        const hl::Subscription shown = providers.watch(hl::noteCommentStreamProvider(noteId), [] {});
        const hl::Subscription own = providers.watch(hl::noteCommentProvider(noteId), [] {});
        QTRY_COMPARE(contents(providers.read(hl::noteCommentStreamProvider(noteId))), QStringList());

        hl::NoteCommentNotifier &bobs = *providers.notifier(hl::noteCommentProvider(noteId));
        hl::NoteCommentNotifier &alices = *alice.providers().notifier(hl::noteCommentProvider(noteId));
        hl::test::waitFor(bobs.addComment(QStringLiteral("first"), bob.id(), std::nullopt));
        QTRY_COMPARE(contents(providers.read(hl::noteCommentStreamProvider(noteId))), QStringList{"first"});
        const QString firstId =
            providers.read(hl::noteCommentStreamProvider(noteId)).value().first().id.value();
        // Leaves a few milliseconds between the two comments, because both lists are compared in
        // order below.
        QTest::qWait(5);
        hl::test::waitFor(alices.addComment(QStringLiteral("reply"), alice.id(), firstId));
        QTRY_COMPARE(contents(providers.read(hl::noteCommentStreamProvider(noteId))),
                     QStringList({"first", "reply"}));
        // The notifier's list runs newest first, the reverse of the stream's order.
        QTRY_COMPARE(contents(providers.read(hl::noteCommentProvider(noteId))),
                     QStringList({"reply", "first"}));

        // Taken from the stream, so index 0 is "first" and index 1 is the reply to it.
        const QList<NoteCommentModel> stored = providers.read(hl::noteCommentStreamProvider(noteId)).value();
        QCOMPARE(stored.at(0).parentId, std::nullopt);
        QCOMPARE(stored.at(1).parentId, firstId);
        QVERIFY(!stored.at(1).isAnonymous);
        // Stamped with the local time and its offset, so the stored instant is the moment of writing.
        QVERIFY(qAbs(stored.at(1).createdAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);

        // Alice cannot delete Bob's comment; Bob can.
        hl::test::waitFor(alices.deleteComment(firstId));
        // The delete above completes without an exception, so only the row count tells that
        // nothing went: still 2.
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.note_comments")),
            QStringLiteral("2"));
        const QString replyId = stored.at(1).id.value();
        hl::test::waitFor(alices.deleteComment(replyId));
        QTRY_COMPARE(contents(providers.read(hl::noteCommentStreamProvider(noteId))), QStringList{"first"});
    }

    void failedOperationsShowAnErrorUntilTheNextList()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        const QString noteId = sharedNote(alice);
        hl::ProviderContainer &providers = bob.providers();
        const hl::Subscription shown = providers.watch(hl::noteCommentStreamProvider(noteId), [] {});
        const hl::Subscription own = providers.watch(hl::noteCommentProvider(noteId), [] {});
        QTRY_COMPARE(contents(providers.read(hl::noteCommentProvider(noteId))), QStringList());
        hl::NoteCommentNotifier &bobs = *providers.notifier(hl::noteCommentProvider(noteId));

        // Capturing starts before the failing calls, and each message is counted by its own
        // prefix, so the add and the delete are told apart in one capture.
        hl::test::ConsoleCapture console;
        // Writing as somebody else is refused by the backend; the call itself completes.
        hl::test::waitFor(bobs.addComment(QStringLiteral("forged"), alice.id(), std::nullopt));
        QVERIFY(providers.read(hl::noteCommentProvider(noteId)).hasError());
        QCOMPARE(console.lines().filter(QStringLiteral("Error adding comment: ")).size(), 1);
        // The error belongs to the notifier's state alone; the stream still holds its empty list.
        QCOMPARE(contents(providers.read(hl::noteCommentStreamProvider(noteId))), QStringList());

        // Without the privilege the delete itself fails, unlike Alice's delete in the test above,
        // which completed and left the row. The privilege is granted back before the checks,
        // because a failed QVERIFY returns at once and would leave the role without it.
        LocalBackend::instance().sql(
            QStringLiteral("revoke delete on public.note_comments from authenticated"));
        hl::test::waitFor(bobs.deleteComment(QStringLiteral("00000000-0000-0000-0000-000000000000")));
        LocalBackend::instance().sql(QStringLiteral("grant delete on public.note_comments to authenticated"));
        QVERIFY(providers.read(hl::noteCommentProvider(noteId)).hasError());
        QCOMPARE(console.lines().filter(QStringLiteral("Error deleting comment: ")).size(), 1);

        // A successful add ends the error state: the notifier lists again, with neither the forged
        // comment nor the error left.
        hl::test::waitFor(bobs.addComment(QStringLiteral("real"), bob.id(), std::nullopt));
        QTRY_COMPARE(contents(providers.read(hl::noteCommentProvider(noteId))), QStringList{"real"});
    }
};

HL_REGISTER_TEST(NoteCommentsTest);
#include "tst_note_comments.moc"
