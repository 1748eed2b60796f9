#include "features/messages/models/room_messages.h"

namespace hl {

RoomMessages::RoomMessages() : m_all(std::make_shared<QList<MessageModel>>())
{
}

bool RoomMessages::isSameDelivery(const RoomMessages &shown) const
{
    return m_all == shown.m_all && m_number == shown.m_number;
}

bool RoomMessages::follows(const RoomMessages &shown) const
{
    return m_all == shown.m_all && m_number == shown.m_number + 1;
}

} // namespace hl
