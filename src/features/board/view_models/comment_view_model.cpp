#include "features/board/view_models/comment_view_model.h"

#include "base/state/ref.h"
#include "features/board/repo/comment_repository.h"

#include <QDateTime>

#include <memory>

namespace hl {

CommentViewModel::CommentViewModel(QString boardId) : _boardId(std::move(boardId))
{
}

QCoro::Task<EmptyValue> CommentViewModel::build()
{
    co_return EmptyValue{};
}

QCoro::Task<void> CommentViewModel::addComment(QString content, QString creatorId, bool isAnonymous,
                                               std::optional<QString> anonymousName,
                                               std::optional<QString> parentId)
{
    const auto guard = keepAlive();
    const CommentModel comment{
        .id = std::nullopt,
        .boardId = _boardId,
        .creatorId = creatorId,
        .isAnonymous = isAnonymous,
        .parentId = parentId,
        .content = content,
        .createdAt = QDateTime::currentDateTime(),
        .anonymousName = isAnonymous ? anonymousName : std::nullopt,
    };
    const std::shared_ptr<CommentRepository> comments = ref().read(commentRepo);
    co_await comments->addComment(comment);
}

QCoro::Task<void> CommentViewModel::deleteComment(QString commentId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommentRepository> comments = ref().read(commentRepo);
    co_await comments->deleteComment(_boardId, commentId);
}

QCoro::Task<void> CommentViewModel::toggleLike(QString commentId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<CommentRepository> comments = ref().read(commentRepo);
    co_await comments->toggleLike(commentId);
}

const NotifierProviderFamily<CommentViewModel, QString> commentProvider;

const StreamProviderFamily<QList<CommentModel>, QString> commentStreamProvider{[](Ref &ref, QString postId) {
    return ref.read(commentRepo)->fetchComments(postId, ref.lifetime());
}};

const StreamProvider<QList<CommentModel>> commentCurrentUserDataStreamProvider{
    [](Ref &ref) { return ref.read(commentRepo)->fetchCommentsCurrentUser(ref.lifetime()); },
    Disposal::AutoDispose};

const StreamProviderFamily<QSet<QString>, QPair<QString, QString>> commentLikeStreamProvider{
    [](Ref &ref, QPair<QString, QString> key) {
        return ref.read(commentRepo)->fetchLikedData(key.second, key.first, ref.lifetime());
    },
    Disposal::AutoDispose};

} // namespace hl
