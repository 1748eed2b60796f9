/*
 * Creates mentions and exposes a user's live mention list. Writing goes through the notifier,
 * whose state moves from loading to data or error around the repository call. Reading bypasses
 * that state: the stream provider takes its lists directly from the repository.
 */
#include "features/mentions/view_models/mention_view_model.h"

#include "base/state/ref.h"
#include "features/mentions/models/mention_model.h"
#include "features/mentions/repo/mention_repository.h"

#include <QDateTime>
#include <QUuid>

#include <exception>
#include <memory>

namespace hl {

QCoro::Task<EmptyValue> MentionViewModel::build()
{
    // There is nothing to load, so the notifier's first state is complete at once.
    co_return EmptyValue{};
}

QCoro::Task<void> MentionViewModel::createMention(QString boardId, QString commentId, QString content,
                                                  QString fromUserId, QString toUserId, bool isAnonymous,
                                                  std::optional<QString> anonymousName)
{
    // Held until the coroutine ends, so it spans the wait for the insert and the state changes
    // after it.
    const auto guard = keepAlive();
    setLoading();
    std::exception_ptr failure;
    try {
        const MentionModel mention{
            .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .commentId = commentId,
            .fromUserId = fromUserId,
            .toUserId = toUserId,
            .boardId = boardId,
            .createdAt = QDateTime::currentDateTime(),
            .isRead = false,
            .isAnonymous = isAnonymous,
            .anonymousName = anonymousName,
            .content = content,
        };
        // Inside the try block, so a failure to get the repository is handled like a failed
        // insert.
        const std::shared_ptr<MentionRepository> mentions = ref().read(mentionRepo);
        co_await mentions->createMention(mention);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The state is set before the rethrow, so those watching the notifier and the caller
        // awaiting the task both learn of the failure. The rethrow also keeps setData from
        // overwriting the error.
        setError(failure);
        std::rethrow_exception(failure);
    }
    setData(EmptyValue{});
}

const NotifierProvider<MentionViewModel> mentionProvider;

const StreamProviderFamily<QList<MentionModel>, QString> mentionStreamProvider{[](Ref &ref, QString userId) {
    // The lifetime object goes in as `until`, which ties the end of the stream to that object.
    // Each user id has its own stream.
    return ref.watch(mentionRepo)->fetchMentions(userId, ref.lifetime());
}};

} // namespace hl

#include "moc_mention_view_model.cpp"
