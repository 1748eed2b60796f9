/*
 * Serves the room rows to views through roles, with the title for both display and tooltip, and
 * names the room's id as a row's key.
 */
#include "features/chat/views/chat_room_list_model.h"

#include "features/ai/models/llm_chat_model.h"

namespace hl {

ChatRoomRow ChatRoomRow::of(const LlmChatModel &room, Kind kind, bool ticked)
{
    // A room that has no id yet gets an empty one.
    return {room.id.value_or(QString()), room.title, kind, ticked};
}

ChatRoomListModel::ChatRoomListModel(QObject *parent) : RowListModel(parent)
{
}

QVariant ChatRoomListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ChatRoomRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.title;
    case IdRole:
        return row.id;
    case KindRole:
        // Passed as a plain int, which the delegate casts back to the kind.
        return int(row.kind);
    case TickedRole:
        return row.ticked;
    default:
        return {};
    }
}

QString ChatRoomListModel::keyOf(const ChatRoomRow &row) const
{
    return row.id;
}

} // namespace hl

#include "moc_chat_room_list_model.cpp"
