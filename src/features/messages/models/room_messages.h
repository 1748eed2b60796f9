#pragma once

#include "features/messages/models/message_model.h"

#include <QList>

#include <memory>

namespace hl {

// One message of a room that one delivery touched, by its place in the room's list (newest first).
struct MessageChange
{
    enum class Kind { Insert, Update, Remove };

    Kind kind = Kind::Insert;
    // Insert: where the message now is. Update, Remove: where it was (and, after an update, still is).
    qsizetype row = 0;
    // The message as it is now; empty for a removal.
    MessageModel message;
};

// A room's messages as its live list last delivered them, newest first, and what that delivery
// changed. Every delivery of one list shares the list: it is the room as the latest delivery left
// it, and the changes lead to it from the delivery before. So a conversation that showed that one
// applies the changes row by row, and one that showed nothing (or missed a delivery) takes the list.
class RoomMessages
{
public:
    // An empty room, before any delivery.
    RoomMessages();

    // Every message, newest first, as the latest delivery of this list left them.
    const QList<MessageModel> &all() const { return *m_all; }
    // Whether this delivery brought the whole list anew (a first read or a read again).
    bool isWhole() const { return m_whole; }
    // What this delivery changed, in the order the changes apply; empty when whole.
    const QList<MessageChange> &changes() const { return m_changes; }

    // Whether `shown` is this very delivery.
    bool isSameDelivery(const RoomMessages &shown) const;
    // Whether this delivery comes right after `shown`, of the same list, so that changes() lead from
    // what `shown` showed to this.
    bool follows(const RoomMessages &shown) const;

private:
    friend class MessageRowsReader;

    std::shared_ptr<QList<MessageModel>> m_all;
    quint64 m_number = 0;
    bool m_whole = true;
    QList<MessageChange> m_changes;
};

} // namespace hl
