#include "features/messages/repo/chatroom_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

ChatroomRepository::ChatroomRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<void> ChatroomRepository::updateLastReadAt(QString chatRoomId,
                                                       std::optional<qint64> upToMessageId) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    const QJsonObject arguments{
        {QStringLiteral("room_id"), chatRoomId},
        {QStringLiteral("message_id"),
         upToMessageId ? QJsonValue(*upToMessageId) : QJsonValue(QJsonValue::Null)},
    };
    co_await m_client->rpc(QStringLiteral("mark_room_read"), arguments);
}

const Provider<std::shared_ptr<ChatroomRepository>> chatRoomRepo{[](Ref &ref) {
    return std::make_shared<ChatroomRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
