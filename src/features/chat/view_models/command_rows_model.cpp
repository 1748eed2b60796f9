/*
 * Turns the page's signals into list-model notifications and builds a ConversationRow from the
 * page's entry when a view asks for one. The page owns the messages and changes them before it
 * signals, so the model tracks an announced row count of its own and moves it only between the
 * begin and end calls Qt requires. Completion is kept as a copy too, so a general change of the
 * page redraws the last row only when that state flipped.
 */
#include "features/chat/view_models/command_rows_model.h"

#include "features/chat/view_models/command_view_model.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <algorithm>

namespace hl {

// The page is declared before the row count in the class, so it is already in place when the count
// is read from it. Messages that exist at construction need no insertion signal.
CommandRowsModel::CommandRowsModel(std::shared_ptr<const CommandViewModel> page, QObject *parent)
    : QAbstractListModel(parent), m_page(std::move(page)), m_rows(int(m_page->messages().size()))
{
    const CommandViewModel *source = m_page.get();
    connect(source, &CommandViewModel::messagesReset, this, &CommandRowsModel::resetRows);
    connect(source, &CommandViewModel::messageAppended, this, &CommandRowsModel::appendRow);
    connect(source, &CommandViewModel::lastMessageChanged, this, &CommandRowsModel::changeLastRow);
    connect(source, &CommandViewModel::changed, this, &CommandRowsModel::followCompletion);
    m_complete = m_page->isResponseComplete();
}

int CommandRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

// A question returns early and leaves the waiting, complete, reasoning and source fields at their
// defaults, whatever the caller passed.
ConversationRow CommandRowsModel::rowFor(const ChatMessageEntry &entry, quint64 id, bool waiting, bool complete)
{
    ConversationRow row;
    row.id = id;
    row.text = entry.text();
    if (entry.isQuestion()) {
        row.kind = ConversationRow::Kind::Question;
        return row;
    }
    row.kind = ConversationRow::Kind::Answer;
    row.waiting = waiting;
    row.complete = complete;
    row.reasoning = entry.thinking.value_or(QString());
    if (entry.noteData && !entry.noteData->notes.isEmpty())
        row.sources.append({ConversationRow::Source::Notes, QStringLiteral("● 참조된 노트 ") +
                                                                QString::number(entry.noteData->notes.size()) +
                                                                QStringLiteral("개")});
    if (entry.urlData && (!entry.urlData->referencedUrls.isEmpty() || !entry.urlData->searchResultUrls.isEmpty()))
        row.sources.append({ConversationRow::Source::Urls, QStringLiteral("출처확인하기")});
    return row;
}

ConversationRow CommandRowsModel::rowAt(int row) const
{
    const QList<ChatMessageEntry> &messages = m_page->messages();
    const ChatMessageEntry &entry = messages.at(row);
    const bool last = row == messages.size() - 1;
    const bool waiting = last && !entry.isQuestion() && entry.ai.isEmpty();
    // The generation fills the upper 32 bits and the row the lower ones: generation 2, row 5 gives
    // 2 * 4294967296 + 5 = 8589934597. A row before the last counts as complete even while the
    // page is still answering.
    return rowFor(entry, (m_generation << 32) | quint64(row), waiting, !last || m_complete);
}

QVariant CommandRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_page->messages().at(index.row()).text();
    case ConversationRow::role:
        return QVariant::fromValue(rowAt(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> CommandRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ConversationRow::role, "conversationRow");
    return names;
}

void CommandRowsModel::resetRows()
{
    beginResetModel();
    ++m_generation;
    m_rows = int(m_page->messages().size());
    endResetModel();
}

void CommandRowsModel::appendRow(int row)
{
    // Capped to the messages the page really holds. A row already counted, for instance by a
    // reset, is ignored; a row further on brings the ones before it along, so with 3 rows
    // announced and 5 messages held, row 4 inserts rows 3 to 4 at once.
    const int last = std::min(row, int(m_page->messages().size()) - 1);
    if (last < m_rows)
        return;
    const int previous = m_rows - 1;
    beginInsertRows(QModelIndex(), m_rows, last);
    m_rows = last + 1;
    endInsertRows();
    // The answer before is no longer the last one, so it no longer waits.
    if (previous >= 0) {
        const QModelIndex changed = index(previous);
        Q_EMIT dataChanged(changed, changed);
    }
}

void CommandRowsModel::followCompletion()
{
    // The page emits its general signal for panels and modes as well, so the comparison keeps
    // those from redrawing the answer.
    if (m_page->isResponseComplete() == m_complete)
        return;
    m_complete = m_page->isResponseComplete();
    changeLastRow();
}

void CommandRowsModel::changeLastRow()
{
    if (m_rows == 0)
        return;
    const QModelIndex changed = index(m_rows - 1);
    Q_EMIT dataChanged(changed, changed);
}

} // namespace hl

#include "moc_command_rows_model.cpp"
