#pragma once

#include "backend/realtime/row_changes.h"
#include "features/messages/models/room_messages.h"

#include <QCoroAsyncGenerator>

namespace hl {

// Turns the changes of a room's live query into messages. Only the rows a change touched are read,
// and the room's list changes in place: a delivery costs what changed, not the length of the room.
class MessageRowsReader
{
public:
    // The room after `changes`. Throws AppException for a row that cannot be read; the room then
    // stays as it was.
    RoomMessages read(const backend::RowChanges &changes);

private:
    RoomMessages m_room;
};

// The room after each change its live query delivers, through one MessageRowsReader. A row that
// cannot be read ends the stream with that error.
QCoro::AsyncGenerator<RoomMessages> messageLists(QCoro::AsyncGenerator<backend::RowChanges> changes);

} // namespace hl
