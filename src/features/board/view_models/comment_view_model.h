#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/board/models/comment_model.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace hl {

// Writes the comments of one post. Its state never changes; failures are thrown to the caller.
class CommentViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    explicit CommentViewModel(QString boardId);

    // Throws PostGoneError when the post, or the comment answered, has been deleted meanwhile.
    QCoro::Task<void> addComment(QString content, QString creatorId, bool isAnonymous,
                                 std::optional<QString> anonymousName, std::optional<QString> parentId);
    // Deletes the comment and its whole thread.
    QCoro::Task<void> deleteComment(QString commentId);
    QCoro::Task<void> toggleLike(QString commentId);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QString _boardId;
};

extern const NotifierProviderFamily<CommentViewModel, QString> commentProvider;
// A post's comments and replies, oldest first.
extern const StreamProviderFamily<QList<CommentModel>, QString> commentStreamProvider;
// The signed-in user's comments, oldest first.
extern const StreamProvider<QList<CommentModel>> commentCurrentUserDataStreamProvider;
// The ids of a post's comments a user likes, keyed by (user id, post id).
extern const StreamProviderFamily<QSet<QString>, QPair<QString, QString>> commentLikeStreamProvider;

} // namespace hl
