/*
 * Turns backend rows into board posts and sets of liked ids, and sends writes back. The live lists
 * open a row stream, tie its end to the `until` object and convert each JSON list into a complete
 * new list. Posts are shown from the view, while writes, and the content read needed before a
 * deletion, go to the table. Updates and deletions ask for the touched rows back, because an empty
 * answer is how they learn that nothing matched.
 */
#include "features/board/repo/board_repository.h"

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

const QString postsView = QStringLiteral("board_posts");
const QString postsTable = QStringLiteral("boards");
const QString likesTable = QStringLiteral("like_boards");
const QString idColumn = QStringLiteral("id");
const QString creatorColumn = QStringLiteral("creator_id");
// Realtime cannot follow the view; this published table names each post that changed.
const QString changesTable = QStringLiteral("board_changes");
const QString changedPostColumn = QStringLiteral("post_id");

// Taking the source by value lets this coroutine own it for as long as it is read. `begin()` waits
// for the first list and `++it` for the next; an exception from the source or from `fromJson` ends
// the loop and reaches the reader.
QCoro::AsyncGenerator<QList<BoardModel>> postLists(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QList<BoardModel> posts;
        posts.reserve((*it).size());
        for (const QJsonValue &row : *it)
            posts.append(BoardModel::fromJson(row.toObject()));
        co_yield posts;
        co_await ++it;
    }
}

// Yields one empty list so that the reader gets a result; ending without a yield would leave it
// with no list at all.
QCoro::AsyncGenerator<QList<BoardModel>> noPosts()
{
    co_yield QList<BoardModel>{};
}

QCoro::AsyncGenerator<QSet<QString>> likedIds(QCoro::AsyncGenerator<QJsonArray> lists)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        QSet<QString> ids;
        // A like row's `id` is that of the like itself; the liked post is in `board_id`.
        for (const QJsonValue &row : *it)
            ids.insert(row.toObject().value(QStringLiteral("board_id")).toString());
        co_yield ids;
        co_await ++it;
    }
}

} // namespace

BoardRepository::BoardRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &BoardRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

// Not a coroutine: the reference parameters are read before it returns, so temporaries from the
// callers are enough. Made into a coroutine, it could read them after they are gone. A lost client
// also throws at the call, not at the first read.
QCoro::AsyncGenerator<QList<BoardModel>> BoardRepository::posts(const QString &orderColumn,
                                                                const std::optional<QString> &creatorId,
                                                                QObject *until) const
{
    auto builder = client().from(postsView).stream({idColumn});
    builder.changesFrom(changesTable, changedPostColumn, idColumn);
    if (creatorId)
        builder.eq(creatorColumn, *creatorId);
    // Without a second argument the order is descending, which the newest-first and
    // most-liked-first lists need.
    auto rows = builder.order(orderColumn).listen();
    return postLists(backend::liveRows(std::move(rows), until, QStringLiteral("The post list was closed.")));
}

QCoro::AsyncGenerator<QList<BoardModel>> BoardRepository::fetchBoardData(QObject *until) const
{
    return posts(QStringLiteral("created_at"), std::nullopt, until);
}

QCoro::AsyncGenerator<QList<BoardModel>> BoardRepository::fetchBoardDataOrderLikeCount(QObject *until) const
{
    return posts(QStringLiteral("like_count"), std::nullopt, until);
}

QCoro::AsyncGenerator<QList<BoardModel>> BoardRepository::fetchBoardDataCurrentUser(QObject *until) const
{
    // The user is read once, at the call; a later sign-in or sign-out does not change the filter
    // of this stream.
    const std::optional<backend::User> user = client().auth().currentUser();
    if (!user)
        return noPosts();
    return posts(QStringLiteral("created_at"), user->id(), until);
}

QCoro::Task<void> BoardRepository::insertBoardData(BoardModel post) const
{
    const RestQuery insert = client().from(postsTable).insert(post.toJson());
    co_await insert;
}

QCoro::Task<void> BoardRepository::updateBoard(BoardModel post) const
{
    if (!post.id)
        throw AppException(QStringLiteral("The post has no id."));
    RestQuery query = client().from(postsTable).update(post.toJson());
    // Filters by id alone and leaves the check of the author to the backend. `select` asks for the
    // ids of the written rows, so a refused or vanished post gives an empty array.
    query.eq(idColumn, *post.id).select(idColumn);
    const QJsonArray written = co_await query;
    if (written.isEmpty())
        throw AppException(QStringLiteral("Only the author can edit this post."));
}

QCoro::Task<void> BoardRepository::deleteBoard(QString postId, QString userId) const
{
    RestQuery query = client().from(postsTable).deleteRows();
    // Both columns must match, so another user's post, or one already deleted, gives no rows and
    // ends in the exception below.
    query.eq(idColumn, postId).eq(creatorColumn, userId).select(idColumn);
    const QJsonArray gone = co_await query;
    if (gone.isEmpty())
        throw AppException(QStringLiteral("Only the author can delete this post."));
}

QCoro::Task<QJsonArray> BoardRepository::fetchOwnPostContent(QString postId, QString userId) const
{
    RestQuery query = client().from(postsTable).select(QStringLiteral("content"));
    query.eq(idColumn, postId).eq(creatorColumn, userId);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    if (!row)
        throw AppException(QStringLiteral("Only the author can delete this post."));
    // A missing `content`, or one that is not an array, becomes an empty array and not an error.
    co_return row->value(QStringLiteral("content")).toArray();
}

QCoro::Task<std::optional<BoardModel>> BoardRepository::getBoardById(QString postId) const
{
    RestQuery query = client().from(postsView).select();
    query.eq(idColumn, postId);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return BoardModel::fromJson(*row);
}

QCoro::Task<bool> BoardRepository::toggleLike(QString postId) const
{
    const QJsonObject args{{QStringLiteral("target"), postId}};
    // The backend switches the like in one call, so no earlier read of the like is needed here. An
    // answer that is not a boolean counts as false.
    const backend::RpcCall call = client().rpc(QStringLiteral("toggle_board_like"), args);
    const QJsonValue liked = co_await call;
    co_return liked.toBool();
}

QCoro::AsyncGenerator<QSet<QString>> BoardRepository::fetchLikedData(QString userId, QObject *until) const
{
    auto rows = client().from(likesTable).stream({idColumn}).eq(QStringLiteral("user_id"), userId).listen();
    return likedIds(backend::liveRows(std::move(rows), until, QStringLiteral("The like list was closed.")));
}

const Provider<std::shared_ptr<BoardRepository>> boardRepo{[](Ref &ref) {
    return std::make_shared<BoardRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
