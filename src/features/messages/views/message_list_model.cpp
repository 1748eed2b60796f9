/*
 * Turns newest-first message lists into oldest-first rows, mirroring each position on the way in.
 * showMessages() takes a whole list: if onlyGrew() finds the shown rows unchanged at its old end,
 * just the newer messages are appended, otherwise all rows are handed to setRows(). applyChanges()
 * instead edits single rows.
 */
#include "features/messages/views/message_list_model.h"

#include "features/messages/models/message_model.h"
#include "features/messages/models/room_messages.h"

namespace hl {

MessageListModel::MessageListModel(QObject *parent) : RowListModel(parent)
{
}

namespace {

MessageRow rowOf(const MessageModel &message, const QString &viewerId)
{
    // A message without an id becomes row id 0, which keyOf() turns into the key "0".
    return {message.id.value_or(0), message.content, message.senderId == viewerId, message.createdAt};
}

} // namespace

bool MessageListModel::onlyGrew(const QList<MessageModel> &newestFirst) const
{
    const qsizetype shown = rows().size();
    // With nothing shown, or fewer messages than rows, the list goes through setRows() instead.
    if (shown == 0 || newestFirst.size() < shown)
        return false;
    // Ids only: a message never changes once sent.
    const qsizetype offset = newestFirst.size() - 1;
    // With 3 rows shown and 5 messages delivered, offset is 4: rows 0, 1 and 2 are compared with
    // messages 4, 3 and 2, leaving messages 1 and 0 as the new ones.
    for (qsizetype row = 0; row < shown; ++row) {
        if (newestFirst.at(offset - row).id.value_or(0) != rows().at(row).id)
            return false;
    }
    return true;
}

void MessageListModel::showMessages(const QList<MessageModel> &newestFirst, const QString &viewerId)
{
    if (onlyGrew(newestFirst)) {
        QList<MessageRow> newer;
        // For 5 messages and 3 rows this appends message 1, then 0, so the newest ends up last.
        // With equal sizes it starts at -1 and adds nothing.
        for (qsizetype i = newestFirst.size() - rows().size() - 1; i >= 0; --i)
            newer.append(rowOf(newestFirst.at(i), viewerId));
        appendRows(std::move(newer));
        return;
    }
    QList<MessageRow> rows;
    rows.reserve(newestFirst.size());
    for (auto message = newestFirst.crbegin(); message != newestFirst.crend(); ++message)
        rows.append(rowOf(*message, viewerId));
    setRows(std::move(rows));
}

void MessageListModel::applyChanges(const QList<MessageChange> &changes, const QString &viewerId)
{
    // The newest message is the last row: a message counted `row` from the newest sits at
    // count - 1 - row, the count taken once it is in.
    for (const MessageChange &change : changes) {
        switch (change.kind) {
        case MessageChange::Kind::Insert:
            // The count is taken before the insert, hence no - 1: with 5 rows, change.row 0
            // inserts at 5, while an update of row 0 replaces row 4. Each change counts on the
            // ones before it being applied, so their order matters.
            insertRowAt(rowCount() - int(change.row), rowOf(change.message, viewerId));
            break;
        case MessageChange::Kind::Update:
            replaceRowAt(rowCount() - 1 - int(change.row), rowOf(change.message, viewerId));
            break;
        case MessageChange::Kind::Remove:
            removeRowAt(rowCount() - 1 - int(change.row));
            break;
        }
    }
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const MessageRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.content;
    case OwnRole:
        return row.own;
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

QString MessageListModel::keyOf(const MessageRow &row) const
{
    return QString::number(row.id);
}

} // namespace hl

#include "moc_message_list_model.cpp"
