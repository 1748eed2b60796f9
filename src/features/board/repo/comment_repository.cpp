/*
 * Reads comments as live lists, writes and deletes them, and follows which ones a user likes.
 * Lists come from the view and are opened again neither by hand nor by the writes: a row in the
 * change table tells the stream that a post's comments changed. Each JSON list passes through a
 * small generator that converts it whole, so a reader can replace what it holds. Additions and
 * deletions go to the table, and likes are switched by a backend function.
 */
#include "features/board/repo/comment_repository.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl {

using backend::RestQuery;

namespace {

const QString commentsTable = QStringLiteral("comments");
const QString commentIdColumn = QStringLiteral("id");
const QString commentPostColumn = QStringLiteral("board_id");
const QString commentsView = QStringLiteral("board_comments");
// Realtime cannot follow the view; this published table names each post whose comments changed.
const QString commentChangesTable = QStringLiteral("board_changes");
const QString commentChangedPostColumn = QStringLiteral("post_id");

// Waits for a list, converts it and yields it until the source ends. The list is built anew in
// each round, so a deleted comment disappears by not being in the next one.
QCoro::AsyncGenerator<QList<CommentModel>> commentLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QList<CommentModel> comments;
        comments.reserve((*it).size());
        for (const QJsonValue &row : *it)
            comments.append(CommentModel::fromJson(row.toObject()));
        co_yield comments;
        co_await ++it;
    }
}

QCoro::AsyncGenerator<QList<CommentModel>> noComments()
{
    co_yield QList<CommentModel>{};
}

// The source holds the user's likes on all posts, so the other posts are filtered out here. With
// likes of `c1` on post A and `c2` on post B, `postId` A yields just `c1`. A list without a match
// still yields an empty set, which clears the last like. `postId` is taken by value because the
// generator runs on after its caller has returned.
QCoro::AsyncGenerator<QSet<QString>> likedCommentIds(QCoro::AsyncGenerator<QJsonArray> lists, QString postId)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QSet<QString> ids;
        for (const QJsonValue &row : *it) {
            const QJsonObject like = row.toObject();
            if (like.value(commentPostColumn).toString() == postId)
                ids.insert(like.value(QStringLiteral("comment_id")).toString());
        }
        co_yield ids;
        co_await ++it;
    }
}

} // namespace

CommentRepository::CommentRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &CommentRepository::client() const
{
    // Reached when the client was destroyed before this repository, which does not keep it alive.
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::AsyncGenerator<QList<CommentModel>> CommentRepository::fetchComments(QString postId,
                                                                            QObject *until) const
{
    // The change table's `post_id` is paired with the view's `board_id`, not with the comment's
    // `id`: a change names the post, and one post can have many comments. The `true` asks for
    // ascending order, oldest first.
    auto rows = client()
                    .from(commentsView)
                    .stream({commentIdColumn})
                    .changesFrom(commentChangesTable, commentChangedPostColumn, commentPostColumn)
                    .eq(commentPostColumn, postId)
                    .order(QStringLiteral("created_at"), true)
                    .listen();
    return commentLists(
        backend::liveRows(std::move(rows), until, QStringLiteral("The comment list was closed.")));
}

QCoro::AsyncGenerator<QList<CommentModel>> CommentRepository::fetchCommentsCurrentUser(QObject *until) const
{
    const std::optional<backend::User> user = client().auth().currentUser();
    if (!user)
        return noComments();
    // The filter is the author, but changes are still paired by post, since the change table names
    // no author or comment. The user id is fixed at the call, so a later sign-in needs a new
    // stream.
    auto rows = client()
                    .from(commentsView)
                    .stream({commentIdColumn})
                    .changesFrom(commentChangesTable, commentChangedPostColumn, commentPostColumn)
                    .eq(QStringLiteral("creator_id"), user->id())
                    .order(QStringLiteral("created_at"), true)
                    .listen();
    return commentLists(
        backend::liveRows(std::move(rows), until, QStringLiteral("The comment list was closed.")));
}

QCoro::Task<void> CommentRepository::addComment(CommentModel comment) const
{
    const backend::RestQuery insert = client().from(commentsTable).insert(comment.toJson());
    co_await insert;
}

QCoro::Task<void> CommentRepository::deleteComment(QString postId, QString commentId) const
{
    RestQuery query = client().from(commentsTable).deleteRows();
    // The post and the comment must both match, so a comment id with the wrong post deletes
    // nothing. The user is not part of the filter; the backend decides whose comments may go.
    // `select` returns the deleted ids, and an empty answer means that nothing was deleted.
    query.eq(commentPostColumn, postId).eq(commentIdColumn, commentId).select(commentIdColumn);
    const QJsonArray gone = co_await query;
    if (gone.isEmpty())
        throw AppException(QStringLiteral("Only the author can delete this comment."));
}

QCoro::Task<bool> CommentRepository::toggleLike(QString commentId) const
{
    const QJsonObject args{{QStringLiteral("target"), commentId}};
    const backend::RpcCall call = client().rpc(QStringLiteral("toggle_comment_like"), args);
    const QJsonValue liked = co_await call;
    // The answer is the state after the switch; anything but a boolean reads as false.
    co_return liked.toBool();
}

QCoro::AsyncGenerator<QSet<QString>> CommentRepository::fetchLikedData(QString postId, QString userId,
                                                                       QObject *until) const
{
    // Streams the like table itself, filtered by user alone; `likedCommentIds` narrows it to the
    // post. A like on another post can therefore yield the same set again.
    auto rows = client()
                    .from(QStringLiteral("like_comments"))
                    .stream({commentIdColumn})
                    .eq(QStringLiteral("user_id"), userId)
                    .listen();
    return likedCommentIds(
        backend::liveRows(std::move(rows), until, QStringLiteral("The like list was closed.")),
        std::move(postId));
}

const Provider<std::shared_ptr<CommentRepository>> commentRepo{[](Ref &ref) {
    return std::make_shared<CommentRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
