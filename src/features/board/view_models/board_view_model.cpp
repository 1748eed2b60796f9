/*
 * Carries out the user's actions on posts by joining the image and post repositories, and defines
 * the live lists that screens watch. A write uploads the local pictures, puts their public
 * addresses into the body and then stores the post. Writes and likes run through `track`, which
 * ties them to the notifier's state, while deletion and the single read bypass it and hold a
 * keep-alive guard instead.
 */
#include "features/board/view_models/board_view_model.h"

#include "base/state/ref.h"
#include "features/board/models/board_post_images.h"
#include "features/board/repo/board_image_repository.h"
#include "features/board/repo/board_repository.h"
#include "features/board/view_models/board_image_origin.h"

#include <QHash>
#include <QJsonArray>

#include <memory>

namespace hl {

QCoro::Task<EmptyValue> BoardViewModel::build()
{
    co_return EmptyValue{};
}

namespace {

// Drops the answer so that a like can go through `track` like the other writes; an exception still
// passes on.
QCoro::Task<void> finished(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

} // namespace

QCoro::Task<void> BoardViewModel::write(BoardModel post, QSet<QString> localFiles, bool update)
{
    const std::shared_ptr<BoardImageRepository> images = ref().read(boardImageRepo);
    const std::shared_ptr<BoardRepository> posts = ref().read(boardRepo);
    QHash<QString, QString> uploaded;
    for (const QString &source : imageSources(post.content)) {
        // Addresses already on the web stay as they are, and a picture used twice in the body is
        // uploaded once.
        if (!localFiles.contains(source) || uploaded.contains(source))
            continue;
        const QString url = co_await images->upload(source);
        uploaded.insert(source, url);
    }
    // Reached after the last upload, so a failed one throws before the post is touched or stored.
    post.content = withImageSources(post.content, uploaded, ref().read(boardImageOrigin));
    if (update)
        co_await posts->updateBoard(std::move(post));
    else
        co_await posts->insertBoardData(std::move(post));
}

QCoro::Task<void> BoardViewModel::insertBoardData(BoardModel post, QSet<QString> localFiles)
{
    co_await track(write(std::move(post), std::move(localFiles), false));
}

QCoro::Task<void> BoardViewModel::updateBoard(BoardModel post, QSet<QString> localFiles)
{
    co_await track(write(std::move(post), std::move(localFiles), true));
}

QCoro::Task<void> BoardViewModel::toggleLike(QString postId)
{
    const std::shared_ptr<BoardRepository> posts = ref().read(boardRepo);
    co_await track(finished(posts->toggleLike(std::move(postId))));
}

// The post's images go first, through the storage service (the database refuses to delete stored
// objects itself). Should the post then fail to go, it stays with the error shown and deleting it
// again finishes the work; the other order could leave images that no post names and nobody finds.
QCoro::Task<void> BoardViewModel::deleteBoard(QString postId, QString userId)
{
    // Held in the coroutine until it ends, so that the notifier stays through all the waits below.
    const auto guard = keepAlive();
    const std::shared_ptr<BoardImageRepository> images = ref().read(boardImageRepo);
    const std::shared_ptr<BoardRepository> posts = ref().read(boardRepo);
    // Also serves as the check of the author: it throws when the post is not this user's, before
    // an image is removed. It has to come first because the row is the source of the image
    // addresses.
    const QJsonArray content = co_await posts->fetchOwnPostContent(postId, userId);
    co_await images->removeUploaded(imageSources(content));
    co_await posts->deleteBoard(postId, userId);
}

QCoro::Task<std::optional<BoardModel>> BoardViewModel::getBoardById(QString postId)
{
    const auto guard = keepAlive();
    const std::shared_ptr<BoardRepository> posts = ref().read(boardRepo);
    co_return co_await posts->getBoardById(postId);
}

const NotifierProvider<BoardViewModel> boardProvider;

// Passing `ref.lifetime()` as `until` ends the live list together with the provider's use, so no
// stream runs on after auto-disposal.
const StreamProvider<QList<BoardModel>> boardStreamProvider{
    [](Ref &ref) { return ref.read(boardRepo)->fetchBoardData(ref.lifetime()); }, Disposal::AutoDispose};

const StreamProvider<QList<BoardModel>> boardOrderLikeCountStreamProvider{
    [](Ref &ref) { return ref.read(boardRepo)->fetchBoardDataOrderLikeCount(ref.lifetime()); },
    Disposal::AutoDispose};

const StreamProvider<QList<BoardModel>> boardCurrentUserDataStreamProvider{
    [](Ref &ref) { return ref.read(boardRepo)->fetchBoardDataCurrentUser(ref.lifetime()); },
    Disposal::AutoDispose};

// One stream for each user id, so the likes of different users are kept apart.
const StreamProviderFamily<QSet<QString>, QString> boardLikeStreamProvider{[](Ref &ref, QString userId) {
    return ref.read(boardRepo)->fetchLikedData(userId, ref.lifetime());
}};

} // namespace hl

#include "moc_board_view_model.cpp"
