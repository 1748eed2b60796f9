#pragma once

#include "base/state/provider.h"
#include "features/messages/models/message_model.h"
#include "features/messages/models/room_messages.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The direct messages of `messages` and, as far as the navigation rail needs them, the rooms of
// `chat_rooms`. The backend shows and takes only rooms the signed-in user takes part in, and keeps a
// room's last-message time and the sender's read mark with every message. Every failure reaches the
// caller.
class MessageRepository
{
public:
    explicit MessageRepository(backend::SupabaseClient &client);

    // The room's messages, newest first, again after every change, with the messages that change
    // touched. A row that cannot be read, or a list the backend refuses for good, ends the stream with
    // that error. Ends when `until` (if given) or the client is destroyed.
    QCoro::AsyncGenerator<RoomMessages> messages(QString chatRoomId, QObject *until = nullptr) const;

    // Stores the message in the room, as sent by `senderId` (which the backend holds to the signed-in
    // user); `chatRoomId` wins over the message's own.
    QCoro::Task<void> sendMessageToDB(QString chatRoomId, QString senderId, MessageModel message) const;

    // Deletes that one message. Fails when no message was deleted: it is gone already, or it is not
    // the caller's.
    QCoro::Task<void> deleteMessage(qint64 messageId) const;

    // Whether some room the backend shows the user has a message newer than the user's last read,
    // again after every change of the rooms. A room without the user's read time or without a message
    // time, or a list the backend refuses for good, ends the stream with that error. Ends when `until`
    // (if given) or the client is destroyed.
    QCoro::AsyncGenerator<bool> hasNewMessage(QString userId, QObject *until = nullptr) const;

private:
    backend::SupabaseClient &client() const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one MessageRepository, over the container's backend client.
extern const Provider<std::shared_ptr<MessageRepository>> messageRepo;

} // namespace hl
