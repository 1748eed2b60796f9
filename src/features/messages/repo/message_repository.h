#pragma once

#include "base/state/provider.h"

#include <QPointer>
#include <QString>

#include <QCoroAsyncGenerator>

#include <memory>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The direct-message rooms of `chat_rooms`, as far as the navigation rail needs them.
class MessageRepository
{
public:
    explicit MessageRepository(backend::SupabaseClient &client);

    // Whether some room the backend shows the user has a message newer than the user's last read,
    // again after every change of the rooms. A room without the user's read time or without a message
    // time, or a list the backend refuses for good, ends the stream with that error. Ends when `until`
    // (if given) or the client is destroyed.
    QCoro::AsyncGenerator<bool> hasNewMessage(QString userId, QObject *until = nullptr) const;

private:
    QPointer<backend::SupabaseClient> m_client;
};

// The one MessageRepository, over the container's backend client.
extern const Provider<std::shared_ptr<MessageRepository>> messageRepo;

} // namespace hl
