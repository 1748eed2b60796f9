#include "features/messages/views/message_tail_window.h"

#include <algorithm>

namespace hl {

MessageTailWindow::MessageTailWindow(QObject *parent) : QSortFilterProxyModel(parent)
{
    // A window grown by arrivals keeps them when a row on show changes and is asked about again.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this] { m_tail = std::max(m_tail, rowCount()); });
}

bool MessageTailWindow::hasOlder() const
{
    return sourceModel() && rowCount() < sourceModel()->rowCount();
}

void MessageTailWindow::showOlder()
{
    if (!hasOlder())
        return;
    m_tail = rowCount() + step;
    invalidateRowsFilter();
}

bool MessageTailWindow::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Only rows arriving are asked about, so a row appended below the window always joins it.
    return sourceRow >= sourceModel()->rowCount(sourceParent) - m_tail;
}

} // namespace hl

#include "moc_message_tail_window.cpp"
