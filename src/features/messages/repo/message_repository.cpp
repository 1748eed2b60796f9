#include "features/messages/repo/message_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/realtime/live_rows.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "features/messages/repo/message_rows_reader.h"
#include "features/messages/repo/unread_rooms.h"

#include <QJsonArray>

#include <memory>
#include <optional>

namespace hl {

using backend::RealtimeStream;

namespace {

const QString messagesTable = QStringLiteral("messages");

QCoro::AsyncGenerator<bool> unreadStates(QCoro::AsyncGenerator<QJsonArray> lists, QString userId)
{
    auto it = co_await lists.begin();
    while (it != lists.end()) {
        bool unread = hasUnreadRoom(*it, userId);
        co_yield unread;
        co_await ++it;
    }
}

} // namespace

MessageRepository::MessageRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

backend::SupabaseClient &MessageRepository::client() const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_client;
}

QCoro::AsyncGenerator<RoomMessages> MessageRepository::messages(QString chatRoomId, QObject *until) const
{
    std::unique_ptr<RealtimeStream> rows = client()
                                               .from(messagesTable)
                                               .stream({QStringLiteral("id")})
                                               .eq(QStringLiteral("chat_room_id"), chatRoomId)
                                               .order(QStringLiteral("created_at"))
                                               .listen();
    return messageLists(
        backend::liveRowChanges(std::move(rows), until, QStringLiteral("The message list was closed.")));
}

QCoro::Task<void> MessageRepository::sendMessageToDB(QString chatRoomId, QString senderId,
                                                     MessageModel message) const
{
    message.chatRoomId = chatRoomId;
    message.senderId = senderId;
    co_await client().from(messagesTable).insert(message.toJson());
}

QCoro::Task<void> MessageRepository::deleteMessage(qint64 messageId) const
{
    const QJsonArray deleted = co_await client()
                                   .from(messagesTable)
                                   .deleteRows()
                                   .eq(QStringLiteral("id"), messageId)
                                   .select(QStringLiteral("id"));
    if (deleted.isEmpty())
        throw AppException(QStringLiteral("The message could not be deleted."));
}

QCoro::AsyncGenerator<bool> MessageRepository::hasNewMessage(QString userId, QObject *until) const
{
    // No filter: the backend shows a user only the rooms they take part in.
    std::unique_ptr<RealtimeStream> rooms =
        client().from(QStringLiteral("chat_rooms")).stream({QStringLiteral("id")}).listen();
    return unreadStates(
        backend::liveRows(std::move(rooms), until, QStringLiteral("The room list was closed.")),
        std::move(userId));
}

const Provider<std::shared_ptr<MessageRepository>> messageRepo{[](Ref &ref) {
    return std::make_shared<MessageRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
