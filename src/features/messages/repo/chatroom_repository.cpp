#include "features/messages/repo/chatroom_repository.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/time/iso_date_time_writer.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

ChatroomRepository::ChatroomRepository(backend::SupabaseClient &client) : m_client(&client)
{
}

QCoro::Task<void> ChatroomRepository::updateLastReadAt(QString chatRoomId,
                                                       std::optional<QDateTime> readAt) const
{
    if (!m_client)
        throw AppException(QStringLiteral("The backend client is gone."));
    const QJsonObject arguments{
        {QStringLiteral("room_id"), chatRoomId},
        {QStringLiteral("read_at"), readAt ? QJsonValue(toIsoLocal(*readAt)) : QJsonValue(QJsonValue::Null)},
    };
    co_await m_client->rpc(QStringLiteral("mark_room_read"), arguments);
}

const Provider<std::shared_ptr<ChatroomRepository>> chatRoomRepo{[](Ref &ref) {
    return std::make_shared<ChatroomRepository>(*ref.watch(backendClientProvider));
}};

} // namespace hl
