#pragma once

#include "features/messages/models/message_model.h"

#include <QJsonArray>
#include <QList>

#include <QCoroAsyncGenerator>

namespace hl {

// Turns the successive lists of a room's live query into messages. The live list hands on the very
// rows it held before and adds or drops a few per change, so only the rows that differ from the
// previous list are read again: a delivery costs what changed, not the length of the room.
class MessageRowsReader
{
public:
    // The messages of `rows`, in the same order. Throws AppException for a row that cannot be read;
    // the reader then still holds the previous list.
    QList<MessageModel> read(const QJsonArray &rows);

private:
    QJsonArray m_rows;
    QList<MessageModel> m_messages;
};

// The messages of each list a room's live query delivers, through one MessageRowsReader. A row that
// cannot be read ends the stream with that error.
QCoro::AsyncGenerator<QList<MessageModel>> messageLists(QCoro::AsyncGenerator<QJsonArray> lists);

} // namespace hl
