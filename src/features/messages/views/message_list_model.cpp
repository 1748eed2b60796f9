#include "features/messages/views/message_list_model.h"

#include "features/messages/models/message_model.h"

namespace hl {

MessageListModel::MessageListModel(QObject *parent) : RowListModel(parent)
{
}

void MessageListModel::showMessages(const QList<MessageModel> &newestFirst, const QString &viewerId)
{
    QList<MessageRow> rows;
    rows.reserve(newestFirst.size());
    for (auto message = newestFirst.crbegin(); message != newestFirst.crend(); ++message)
        rows.append(
            {message->id.value_or(0), message->content, message->senderId == viewerId, message->createdAt});
    setRows(std::move(rows));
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
    default:
        return {};
    }
}

QString MessageListModel::keyOf(const MessageRow &row) const
{
    return QString::number(row.id);
}

} // namespace hl
