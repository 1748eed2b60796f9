/*
 * Streams a room's messages and carries out what its window writes. The three writes fail
 * differently: a failed send sets the error state and reaches the caller, a failed delete only
 * reaches the caller, and a failed read mark ends in a printed warning. Each write holds a
 * keepAlive guard across its co_await.
 */
#include "features/messages/view_models/message_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/messages/models/message_model.h"
#include "features/messages/repo/chatroom_repository.h"
#include "features/messages/repo/message_repository.h"

#include <exception>

namespace hl {

const StreamProviderFamily<RoomMessages, QString> messageStreamProvider{
    [](Ref &ref, QString chatRoomId) { return ref.watch(messageRepo)->messages(chatRoomId, ref.lifetime()); },
    Disposal::AutoDispose};

MessageViewModel::MessageViewModel(QString chatRoomId) : m_chatRoomId(std::move(chatRoomId))
{
}

QCoro::Task<EmptyValue> MessageViewModel::build()
{
    // Nothing is loaded here, so the state starts as done and a first send can begin at once.
    co_return EmptyValue{};
}

QCoro::Task<void> MessageViewModel::sendMessage(QString chatRoomId, QString text)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        // Asked inside the try, so that a missing user ends the loading state with an error just
        // as a failed write does.
        const std::optional<backend::User> user = currentUser(ref().container());
        if (!user)
            throw AppException(QStringLiteral("Sign in to send a message."));
        const QDateTime now = QDateTime::currentDateTime();
        // The id stays empty on a message being created, and one clock reading serves both times,
        // so they start out equal.
        MessageModel message{std::nullopt, chatRoomId, user->id(), text, now, now};
        co_await ref().read(messageRepo)->sendMessageToDB(chatRoomId, user->id(), std::move(message));
    } catch (...) {
        // Captured once, so that the state and the caller get the same exception.
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Error in sendMessageToDB: ") + errorText(failure));
        setError(failure);
        std::rethrow_exception(failure);
    }
    printLine(QStringLiteral("Message sent and chat room updated successfully"));
    setData(EmptyValue{});
}

QCoro::Task<void> MessageViewModel::deleteMessage(qint64 messageId)
{
    const auto guard = keepAlive();
    co_await ref().read(messageRepo)->deleteMessage(messageId);
}

QCoro::Task<void> MessageViewModel::markRead(std::optional<qint64> upToMessageId)
{
    const auto guard = keepAlive();
    try {
        co_await ref().read(chatRoomRepo)->updateLastReadAt(m_chatRoomId, upToMessageId);
    } catch (...) {
        // The read mark is written again with the next message shown.
        printWarning(QStringLiteral("Error updating last read at: ") + errorText(std::current_exception()));
    }
}

const NotifierProviderFamily<MessageViewModel, QString> messageProvider;

} // namespace hl
