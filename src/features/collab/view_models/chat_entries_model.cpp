/*
 * Presents a conversation's messages to Qt views as rows. The entries stay in the conversation,
 * which the model keeps alive through a shared pointer and whose signals drive the updates. The
 * model holds its own row count and moves it only between the begin and end calls, so views never
 * see a count that was not announced.
 */
#include "features/collab/view_models/chat_entries_model.h"

#include "features/collab/view_models/chat_conversation.h"

namespace hl {

ChatEntriesModel::ChatEntriesModel(std::shared_ptr<const ChatConversation> conversation, QObject *parent)
    : QAbstractListModel(parent), m_conversation(std::move(conversation)), m_rows(int(m_conversation->messages().size()))
{
    const ChatConversation *source = m_conversation.get();
    connect(source, &ChatConversation::entryAppended, this, &ChatEntriesModel::appendRow);
    connect(source, &ChatConversation::entryChanged, this, &ChatEntriesModel::changeRow);
    connect(source, &ChatConversation::entriesReset, this, &ChatEntriesModel::resetRows);
}

int ChatEntriesModel::rowCount(const QModelIndex &parent) const
{
    // A list's rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : m_rows;
}

const ChatEntry &ChatEntriesModel::entry(int row) const
{
    return m_conversation->messages().at(row);
}

QVariant ChatEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatEntry &shown = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.text;
    case EntryRoleRole:
        return int(shown.role);
    case EntryIdRole:
        return shown.id;
    case WaitingRole:
        // Derived from the entry itself: an AI entry waits until its text is no longer empty.
        return shown.role == ChatEntry::Role::AI && shown.text.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatEntriesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(EntryRoleRole, "entryRole");
    names.insert(EntryIdRole, "entryId");
    names.insert(WaitingRole, "waiting");
    return names;
}

void ChatEntriesModel::appendRow(int row)
{
    // The conversation appends one entry at a time, so the row is always the next one.
    beginInsertRows(QModelIndex(), row, row);
    ++m_rows;
    endInsertRows();
}

void ChatEntriesModel::changeRow(int row)
{
    // Views do not know a row that is not inserted yet, and they read its current content once it
    // is.
    if (row >= m_rows)
        return;
    const QModelIndex changed = index(row);
    // Without a list of roles views refresh them all, which matters because new text can also end
    // the waiting state.
    Q_EMIT dataChanged(changed, changed);
}

void ChatEntriesModel::resetRows()
{
    beginResetModel();
    m_rows = int(m_conversation->messages().size());
    endResetModel();
}

} // namespace hl
