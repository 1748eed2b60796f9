#pragma once

#include "base/state/provider.h"

#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The read marks of `chat_rooms`. The backend changes only the signed-in user's own mark, and only in
// rooms the user takes part in. Every failure reaches the caller.
class ChatroomRepository
{
public:
    explicit ChatroomRepository(backend::SupabaseClient &client);

    // The signed-in user has read the room up to that message of it (none: up to its last message).
    // A mark never moves back.
    QCoro::Task<void> updateLastReadAt(QString chatRoomId, std::optional<qint64> upToMessageId) const;

private:
    QPointer<backend::SupabaseClient> m_client;
};

// The one ChatroomRepository, over the container's backend client.
extern const Provider<std::shared_ptr<ChatroomRepository>> chatRoomRepo;

} // namespace hl
