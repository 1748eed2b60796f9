#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/messages/models/room_messages.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

// The messages of one room, newest first, again after every change with what it changed; released
// when nobody watches it, so a locked window holds none.
extern const StreamProviderFamily<RoomMessages, QString> messageStreamProvider;

// What one room's window writes: messages sent and deleted, and how far the user has read. The state
// is loading while a send runs, then done or the send's error.
class MessageViewModel : public AsyncNotifier<EmptyValue>
{
public:
    explicit MessageViewModel(QString chatRoomId);

    const QString &chatRoomId() const { return m_chatRoomId; }

    // Sends the text, unchanged, as the signed-in user, and finishes when it is stored. Without a
    // signed-in user nothing is written; that and any failure of the write become the state's error
    // and are thrown.
    QCoro::Task<void> sendMessage(QString chatRoomId, QString text);
    // Deletes that message of the room; a failure (also: nothing was deleted) is thrown.
    QCoro::Task<void> deleteMessage(qint64 messageId);
    // Marks the room read up to that message (none: up to its last message). A failure is printed
    // and not thrown: the window goes on either way.
    QCoro::Task<void> markRead(std::optional<qint64> upToMessageId);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QString m_chatRoomId;
};

// One MessageViewModel per room id, kept for the life of the container.
extern const NotifierProviderFamily<MessageViewModel, QString> messageProvider;

} // namespace hl
