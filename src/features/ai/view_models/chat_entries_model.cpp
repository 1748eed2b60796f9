/*
 * Presents a conversation's entries to Qt views as a flat list. The conversation's signals drive
 * appendRow, changeRow and resetRows, while data() reads the entry in place and rowFor() turns it
 * into what a list shows. The count in m_rows moves only between the begin and end calls of an
 * insertion or reset, so it can briefly lag behind the conversation's own list.
 */
#include "features/ai/view_models/chat_entries_model.h"

#include "features/ai/view_models/chat_conversation.h"

namespace hl {

// The count reads m_conversation rather than the parameter, which has been moved from by then;
// this relies on m_conversation being declared before m_rows.
ChatEntriesModel::ChatEntriesModel(std::shared_ptr<const ChatConversation> conversation, QObject *parent)
    : QAbstractListModel(parent), m_conversation(std::move(conversation)), m_rows(int(m_conversation->messages().size()))
{
    const ChatConversation *source = m_conversation.get();
    connect(source, &ChatConversation::entryAppended, this, &ChatEntriesModel::appendRow);
    connect(source, &ChatConversation::entryChanged, this, &ChatEntriesModel::changeRow);
    connect(source, &ChatConversation::entriesReset, this, &ChatEntriesModel::resetRows);
}

// A valid parent is a row of this list, and rows have no children.
int ChatEntriesModel::rowCount(const QModelIndex &parent) const
{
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
        return shown.role == ChatEntry::Role::AI && shown.text.isEmpty();
    case ConversationRow::role:
        return QVariant::fromValue(rowFor(shown));
    default:
        return {};
    }
}

// An answer counts as waiting until its text is non-empty; sources are added in the fixed order
// notes, links, chunks.
ConversationRow ChatEntriesModel::rowFor(const ChatEntry &entry)
{
    ConversationRow row;
    row.id = entry.id;
    row.text = entry.text;
    switch (entry.role) {
    case ChatEntry::Role::Human:
        row.kind = ConversationRow::Kind::Question;
        break;
    case ChatEntry::Role::System:
        row.kind = ConversationRow::Kind::Notice;
        break;
    case ChatEntry::Role::AI:
        row.kind = ConversationRow::Kind::Answer;
        row.waiting = entry.text.isEmpty();
        break;
    }
    // Data that is present but empty adds no source; three notes give the label "참조된 노트 3개".
    if (entry.noteData && !entry.noteData->notes.isEmpty())
        row.sources.append({ConversationRow::Source::Notes, QStringLiteral("참조된 노트 ") +
                                                                QString::number(entry.noteData->notes.size()) +
                                                                QStringLiteral("개")});
    if (entry.urlData && (!entry.urlData->referencedUrls.isEmpty() || !entry.urlData->searchResultUrls.isEmpty()))
        row.sources.append({ConversationRow::Source::Urls, QStringLiteral("출처 확인하기")});
    if (entry.pdfData && !entry.pdfData->isEmpty())
        row.sources.append({ConversationRow::Source::Chunks, QStringLiteral("청크 확인하기")});
    return row;
}

QHash<int, QByteArray> ChatEntriesModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(EntryRoleRole, "entryRole");
    names.insert(EntryIdRole, "entryId");
    names.insert(WaitingRole, "waiting");
    names.insert(ConversationRow::role, "conversationRow");
    return names;
}

void ChatEntriesModel::appendRow(int row)
{
    // The conversation appends one entry at a time, so the row is always the next one.
    beginInsertRows(QModelIndex(), row, row);
    // Qt expects the old count when beginInsertRows is called and the new one by endInsertRows.
    ++m_rows;
    endInsertRows();
}

void ChatEntriesModel::changeRow(int row)
{
    // A row not yet announced needs no change signal, since its insertion makes views read the
    // current entry.
    if (row >= m_rows)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void ChatEntriesModel::resetRows()
{
    beginResetModel();
    m_rows = int(m_conversation->messages().size());
    endResetModel();
}

} // namespace hl

#include "moc_chat_entries_model.cpp"
