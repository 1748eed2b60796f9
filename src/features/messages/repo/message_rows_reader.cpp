#include "features/messages/repo/message_rows_reader.h"

#include "base/error/app_exception.h"

#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace hl {

namespace {

MessageChange::Kind messageChangeKind(backend::RowChange::Kind kind)
{
    switch (kind) {
    case backend::RowChange::Kind::Insert:
        return MessageChange::Kind::Insert;
    case backend::RowChange::Kind::Update:
        return MessageChange::Kind::Update;
    case backend::RowChange::Kind::Remove:
        break;
    }
    return MessageChange::Kind::Remove;
}

} // namespace

RoomMessages MessageRowsReader::read(const backend::RowChanges &changes)
{
    // Everything is read before the room changes, so that a row that cannot be read leaves it whole.
    if (changes.whole) {
        QList<MessageModel> messages;
        messages.reserve(changes.rows.size());
        for (const QJsonValue &row : changes.rows)
            messages.append(MessageModel::fromJson(row.toObject()));
        *m_room.m_all = std::move(messages);
        m_room.m_changes.clear();
        m_room.m_whole = true;
        ++m_room.m_number;
        return m_room;
    }
    QList<MessageChange> read;
    read.reserve(changes.changes.size());
    qsizetype count = m_room.m_all->size();
    for (const backend::RowChange &change : changes.changes) {
        const MessageChange::Kind kind = messageChangeKind(change.kind);
        const qsizetype end = kind == MessageChange::Kind::Insert ? count + 1 : count;
        if (change.row < 0 || change.row >= end)
            throw AppException(QStringLiteral("The message list changed out of step."));
        count += kind == MessageChange::Kind::Insert ? 1 : (kind == MessageChange::Kind::Remove ? -1 : 0);
        read.append(
            {kind, change.row,
             kind == MessageChange::Kind::Remove ? MessageModel{} : MessageModel::fromJson(change.record)});
    }
    QList<MessageModel> &all = *m_room.m_all;
    for (const MessageChange &change : std::as_const(read)) {
        switch (change.kind) {
        case MessageChange::Kind::Insert:
            all.insert(change.row, change.message);
            break;
        case MessageChange::Kind::Update:
            all[change.row] = change.message;
            break;
        case MessageChange::Kind::Remove:
            all.removeAt(change.row);
            break;
        }
    }
    m_room.m_changes = std::move(read);
    m_room.m_whole = false;
    ++m_room.m_number;
    return m_room;
}

QCoro::AsyncGenerator<RoomMessages> messageLists(QCoro::AsyncGenerator<backend::RowChanges> changes)
{
    MessageRowsReader reader;
    auto it = co_await changes.begin();
    while (it != changes.end()) {
        co_yield reader.read(*it);
        co_await ++it;
    }
}

} // namespace hl
