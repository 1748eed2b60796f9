#pragma once

#include "base/state/provider.h"
#include "features/board/models/comment_model.h"

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// Comments under board posts and their likes. Comments are read through `board_comments`, which
// hides the author of someone else's anonymous comment. Live lists end when `until` (if given) is
// destroyed. Failures are thrown.
class CommentRepository
{
public:
    explicit CommentRepository(backend::SupabaseClient &client);

    // The post's comments and replies, oldest first.
    QCoro::AsyncGenerator<QList<CommentModel>> fetchComments(QString postId, QObject *until = nullptr) const;
    // The signed-in user's comments on every post, oldest first; one empty list when nobody is signed in.
    QCoro::AsyncGenerator<QList<CommentModel>> fetchCommentsCurrentUser(QObject *until = nullptr) const;
    QCoro::Task<void> addComment(CommentModel comment) const;
    // Deletes the comment with its whole thread; throws when the signed-in user has no such comment
    // on that post.
    QCoro::Task<void> deleteComment(QString postId, QString commentId) const;
    // Takes back the signed-in user's like of the comment, or adds it; answers whether it is liked now.
    QCoro::Task<bool> toggleLike(QString commentId) const;
    // The ids of the comments of the post that `userId` likes, again after every change.
    QCoro::AsyncGenerator<QSet<QString>> fetchLikedData(QString postId, QString userId,
                                                        QObject *until = nullptr) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

extern const Provider<std::shared_ptr<CommentRepository>> commentRepo;

} // namespace hl
