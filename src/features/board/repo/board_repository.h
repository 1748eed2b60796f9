#pragma once

#include "base/state/provider.h"
#include "features/board/models/board_model.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Board posts and their likes. Posts are read through `board_posts`, which hides the author of
// someone else's anonymous post; writes go to `boards`, checked by the backend. Live lists end when
// `until` (if given) is destroyed. Failures are thrown.
class BoardRepository
{
public:
    explicit BoardRepository(backend::SupabaseClient &client);

    // Every post, newest first.
    QCoro::AsyncGenerator<QList<BoardModel>> fetchBoardData(QObject *until = nullptr) const;
    // Every post, most liked first.
    QCoro::AsyncGenerator<QList<BoardModel>> fetchBoardDataOrderLikeCount(QObject *until = nullptr) const;
    // The signed-in user's posts, newest first; one empty list when nobody is signed in.
    QCoro::AsyncGenerator<QList<BoardModel>> fetchBoardDataCurrentUser(QObject *until = nullptr) const;

    QCoro::Task<void> insertBoardData(BoardModel post) const;
    // Throws when the post has no id or is not the signed-in user's.
    QCoro::Task<void> updateBoard(BoardModel post) const;
    // The body of `userId`'s post; throws when no post of theirs has that id.
    QCoro::Task<QJsonArray> fetchOwnPostContent(QString postId, QString userId) const;
    // Throws when no post of `userId` has that id.
    QCoro::Task<void> deleteBoard(QString postId, QString userId) const;
    // The post, or none when the backend shows no post with that id (deleted, or never there). A
    // failed read, or a row that cannot be read, is thrown.
    QCoro::Task<std::optional<BoardModel>> getBoardById(QString postId) const;

    // Takes back the signed-in user's like of the post, or adds it; answers whether it is liked now.
    QCoro::Task<bool> toggleLike(QString postId) const;
    // The ids of the posts `userId` likes, again after every change.
    QCoro::AsyncGenerator<QSet<QString>> fetchLikedData(QString userId, QObject *until = nullptr) const;

private:
    backend::SupabaseClient &client() const;
    QCoro::AsyncGenerator<QList<BoardModel>>
    posts(const QString &orderColumn, const std::optional<QString> &creatorId, QObject *until) const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<BoardRepository>> boardRepo;

} // namespace hl
