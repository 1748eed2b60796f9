/*
 * Runs two users, each with their own providers, against a backend that is reset before each test,
 * and checks that writes by one reach lists the other already holds open. Each test first
 * subscribes and waits for the lists to load empty, then writes through view models or helpers,
 * and then polls the provider until the rendered rows match. Rows are compared as strings, so
 * order, counts and the visible author are checked in one step. Waiting for the empty state first
 * matters: it makes later rows arrive as changes to an open list and not as part of its first
 * load.
 */
#include "support/board/board_user.h"
#include "support/board/board_writes.h"

#include "features/board/models/board_model.h"
#include "features/board/models/comment_model.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/view_models/comment_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>

using hl::BoardModel;
using hl::CommentModel;
using hl::test::BoardUser;
using hl::test::commentAs;
using hl::test::LocalBackend;
using hl::test::postAs;

namespace {

// Upper limit for each single wait, not for a whole test; a wait ends as soon as the values match.
constexpr int liveWaitMs = 20000;

// "<title> likes:<n> comments:<n> author:<id or hidden>" per post, in the list's order; "-" while the
// list has not loaded.
QStringList postsShown(BoardUser &reader, const hl::StreamProvider<QList<BoardModel>> &provider)
{
    // The QTRY macros evaluate this call again on each attempt, so it has to read the provider's
    // current state afresh.
    const auto state = reader.providers().read(provider);
    // The "-" keeps a list that is still loading apart from a loaded, empty one; without it, a
    // comparison with an empty list would pass before anything had loaded.
    if (!state.hasValue())
        return {QStringLiteral("-")};
    QStringList shown;
    for (const BoardModel &post : state.value())
        shown << QStringLiteral("%1 likes:%2 comments:%3 author:%4")
                     .arg(post.title)
                     .arg(post.likeCount)
                     .arg(post.commentCount)
                     .arg(post.creatorId.value_or(QStringLiteral("hidden")));
    return shown;
}

// "<content> by:<id or hidden>" per comment, oldest first; "-" while the list has not loaded.
QStringList commentsShown(const hl::AsyncValue<QList<CommentModel>> &state)
{
    // Same rule as for posts: a list that has not loaded must not compare equal to an empty one.
    if (!state.hasValue())
        return {QStringLiteral("-")};
    QStringList shown;
    for (const CommentModel &comment : state.value())
        shown << comment.content + QStringLiteral(" by:") +
                     comment.creatorId.value_or(QStringLiteral("hidden"));
    return shown;
}

} // namespace

// What one member does on the board reaches another member's open lists while they stay open,
// deletes included, and never with the author of an anonymous row.
class BoardLiveTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function; the comparisons with whole lists need a
    // backend without rows from an earlier test.
    void init() { LocalBackend::instance().reset(); }

    void postsAndTheirCountsFollowAnotherMember()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        // The callbacks are empty because the test polls with read(). The subscriptions are held
        // to the end of the function, and as later locals they are destroyed before the users
        // whose providers they came from.
        const hl::Subscription board = bob.providers().watch(hl::boardStreamProvider, [] {});
        const hl::Subscription popular = bob.providers().watch(hl::boardOrderLikeCountStreamProvider, [] {});
        const hl::Subscription own = alice.providers().watch(hl::boardCurrentUserDataStreamProvider, [] {});
        // Both lists must be loaded and empty before the first write, so that the posts below can
        // only show up as live changes.
        QTRY_COMPARE_WITH_TIMEOUT(postsShown(bob, hl::boardStreamProvider), QStringList{}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(postsShown(alice, hl::boardCurrentUserDataStreamProvider), QStringList{},
                                  liveWaitMs);

        // The last argument makes the first post anonymous and the second signed; the same two
        // posts are then looked at from both sides.
        const QString hidden = postAs(alice, QStringLiteral("secret"), true);
        const QString open = postAs(bob, QStringLiteral("signed"), false);
        // The newest post comes first, so "signed" stands before "secret", and bob gets no author
        // for alice's anonymous post.
        QTRY_COMPARE_WITH_TIMEOUT(postsShown(bob, hl::boardStreamProvider),
                                  (QStringList{QStringLiteral("signed likes:0 comments:0 author:") + bob.id(),
                                               QStringLiteral("secret likes:0 comments:0 author:hidden")}),
                                  liveWaitMs);
        // Alice's own list gives her id for the very post that reads "hidden" to bob.
        QTRY_COMPARE_WITH_TIMEOUT(
            postsShown(alice, hl::boardCurrentUserDataStreamProvider),
            QStringList{QStringLiteral("secret likes:0 comments:0 author:") + alice.id()}, liveWaitMs);

        // Likes and comments of others change the counts on show; the most liked list reorders.
        hl::test::waitFor(bob.providers().notifier(hl::boardProvider)->toggleLike(hidden));
        commentAs(bob, hidden, QStringLiteral("who wrote this?"), false);
        QTRY_COMPARE_WITH_TIMEOUT(
            postsShown(alice, hl::boardCurrentUserDataStreamProvider),
            QStringList{QStringLiteral("secret likes:1 comments:1 author:") + alice.id()}, liveWaitMs);
        // Before the like both posts had 0; with 1 against 0 "secret" moves ahead of "signed", the
        // reverse of the newest-first list above.
        QTRY_COMPARE_WITH_TIMEOUT(
            postsShown(bob, hl::boardOrderLikeCountStreamProvider),
            (QStringList{QStringLiteral("secret likes:1 comments:1 author:hidden"),
                         QStringLiteral("signed likes:0 comments:0 author:") + bob.id()}),
            liveWaitMs);

        // A deleted post leaves every list.
        hl::test::waitFor(alice.providers().notifier(hl::boardProvider)->deleteBoard(hidden, alice.id()));
        QTRY_COMPARE_WITH_TIMEOUT(postsShown(bob, hl::boardStreamProvider),
                                  QStringList{QStringLiteral("signed likes:0 comments:0 author:") + bob.id()},
                                  liveWaitMs);
        // The deleted post was alice's only one, so her list must be loaded and empty again.
        QTRY_COMPARE_WITH_TIMEOUT(postsShown(alice, hl::boardCurrentUserDataStreamProvider), QStringList{},
                                  liveWaitMs);
        // Bob's post is checked by its title and author, so its id is not needed.
        Q_UNUSED(open)
    }

    void commentThreadFollowsAnotherMember()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        // The post has to exist first, because the comment stream is looked up by its id.
        const QString post = postAs(bob, QStringLiteral("question"), false);
        const hl::Subscription thread = bob.providers().watch(hl::commentStreamProvider(post), [] {});
        const hl::Subscription own = alice.providers().watch(hl::commentCurrentUserDataStreamProvider, [] {});
        // Reads with the same post id as the subscription above, so that it looks at the stream
        // being watched.
        const auto bobSees = [&] {
            return commentsShown(bob.providers().read(hl::commentStreamProvider(post)));
        };
        const auto aliceWrote = [&] {
            return commentsShown(alice.providers().read(hl::commentCurrentUserDataStreamProvider));
        };
        QTRY_COMPARE_WITH_TIMEOUT(bobSees(), QStringList{}, liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWrote(), QStringList{}, liveWaitMs);

        // The returned id serves twice: as parent of the next comment and as the one to delete at
        // the end.
        const QString answer = commentAs(alice, post, QStringLiteral("an answer"), true);
        commentAs(alice, post, QStringLiteral("and more"), false, answer);
        commentAs(bob, post, QStringLiteral("thanks"), false);
        // Anonymity belongs to the single comment: alice's answer is hidden while her signed reply
        // below it shows her id.
        QTRY_COMPARE_WITH_TIMEOUT(
            bobSees(),
            (QStringList{QStringLiteral("an answer by:hidden"), QStringLiteral("and more by:") + alice.id(),
                         QStringLiteral("thanks by:") + bob.id()}),
            liveWaitMs);
        // Alice's list has her two comments, both with her id, and leaves out bob's.
        QTRY_COMPARE_WITH_TIMEOUT(aliceWrote(),
                                  (QStringList{QStringLiteral("an answer by:") + alice.id(),
                                               QStringLiteral("and more by:") + alice.id()}),
                                  liveWaitMs);

        // Deleting a comment takes its thread along, from every open list.
        hl::test::waitFor(alice.providers().notifier(hl::commentProvider(post))->deleteComment(answer));
        // Of the three comments, "an answer" and its reply "and more" go; "thanks" was written
        // without a parent and stays.
        QTRY_COMPARE_WITH_TIMEOUT(bobSees(), QStringList{QStringLiteral("thanks by:") + bob.id()},
                                  liveWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(aliceWrote(), QStringList{}, liveWaitMs);
    }

    // Likes are followed by user; a like taken back travels as its key alone and still leaves the list.
    void anUnlikeLeavesAnotherMembersList()
    {
        // Here bob watches alice's likes, so the stream is looked up by her id and not by a
        // post's.
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = postAs(bob, QStringLiteral("liked"), false);
        const hl::Subscription likes = bob.providers().watch(hl::boardLikeStreamProvider(alice.id()), [] {});
        // The liked ids become a list for comparison; with at most one like in this test, their
        // order plays no part.
        const auto bobSees = [&] {
            const auto state = bob.providers().read(hl::boardLikeStreamProvider(alice.id()));
            return state.hasValue() ? QStringList(state.value().values()) : QStringList{QStringLiteral("-")};
        };
        QTRY_COMPARE_WITH_TIMEOUT(bobSees(), QStringList{}, liveWaitMs);

        hl::BoardViewModel &aliceBoard = *alice.providers().notifier(hl::boardProvider);
        hl::test::waitFor(aliceBoard.toggleLike(post));
        // The like must be seen before it is taken back; otherwise the empty list expected at the
        // end could match the state from before the like.
        QTRY_COMPARE_WITH_TIMEOUT(bobSees(), QStringList{post}, liveWaitMs);
        // The same call on a post already liked removes the like.
        hl::test::waitFor(aliceBoard.toggleLike(post));
        QTRY_COMPARE_WITH_TIMEOUT(bobSees(), QStringList{}, liveWaitMs);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as done below.
HL_REGISTER_TEST(BoardLiveTest);
#include "tst_board_live.moc"
