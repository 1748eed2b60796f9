/*
 * Carries out the writes for one post's comments and defines the providers through which comments
 * and likes are read. Each write holds a keep-alive guard, reads the comment repository through
 * ref() and awaits it, so a failure reaches the caller as an exception and not as state. Adding
 * does more: when the backend refuses a missing reference, the board repository is asked whether
 * the post still exists, and the answer picks the error thrown. The stream providers do not go
 * through the class; they pass their own lifetime to the repository's fetches.
 */
#include "features/board/view_models/comment_view_model.h"

#include "backend/backend_exception.h"
#include "base/error/error_text.h"
#include "base/state/ref.h"
#include "features/board/models/post_gone_error.h"
#include "features/board/repo/board_repository.h"
#include "features/board/repo/comment_repository.h"

#include <QDateTime>

#include <exception>
#include <memory>

namespace hl {

namespace {

// What the database answers to a row that names a row that is not there.
bool isMissingReference(const std::exception_ptr &failure)
{
    // An exception_ptr cannot be looked into directly, so it is rethrown and sorted by the catch
    // clauses. It must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const backend::BackendException &refused) {
        static const QString foreignKeyViolation = QStringLiteral("23503");
        return refused.code() == foreignKeyViolation;
    } catch (...) {
        return false;
    }
}

} // namespace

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
    // Lives in the coroutine frame until the end, so it also covers the code after each await,
    // which still uses _boardId and ref().
    const auto guard = keepAlive();
    // The alias is dropped unless isAnonymous is set, so a name passed along with a signed comment
    // is not sent.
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
    // A catch handler may not contain co_await, so the failure is kept here and the lookup of the
    // post happens after the handler has ended.
    std::exception_ptr failure;
    try {
        co_await comments->addComment(comment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!isMissingReference(failure))
        std::rethrow_exception(failure);
    // The post, or the comment answered, went meanwhile; the backend's answer does not say which.
    std::optional<BoardModel> post;
    // If the lookup fails as well, the first failure is the one thrown, since it is about the
    // comment the caller tried to add.
    try {
        post = co_await ref().read(boardRepo)->getBoardById(_boardId);
    } catch (...) {
        std::rethrow_exception(failure);
    }
    if (!post)
        throw PostGoneError(PostGoneError::commentRefusedText, errorText(failure));
    // The post is there: what went is the comment this one answers.
    if (parentId)
        throw PostGoneError(PostGoneError::replyRefusedText, errorText(failure));
    // The post exists and no comment was being answered, so neither explanation fits and the
    // backend's failure goes on unchanged.
    std::rethrow_exception(failure);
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
        // The key holds the user id first, but the call takes the post id first. Both are QString,
        // so the compiler would not notice a swap.
        return ref.read(commentRepo)->fetchLikedData(key.second, key.first, ref.lifetime());
    },
    Disposal::AutoDispose};

} // namespace hl

#include "moc_comment_view_model.cpp"
