/*
 * Adapts a list view to rows that a delegate paints and hit-tests. Hover events on the viewport
 * keep the row under the pointer, which optionFor turns into the mouse-over state; the same option
 * gives the delegate the geometry for its hit test. A press remembers row and part, and the
 * release compares both to decide whether it was a click. When the view fits its rows, model
 * changes that can alter the row count or layout set its height anew.
 */
#include "ui/row_view.h"

#include "ui/row_delegate.h"

#include <QHoverEvent>
#include <QMouseEvent>

namespace hl {

RowView::RowView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Makes the viewport receive the hover events that viewportEvent relies on.
    viewport()->setAttribute(Qt::WA_Hover);
    // The page behind shows through: the rows paint their own backgrounds.
    viewport()->setAutoFillBackground(false);
}

void RowView::setModel(QAbstractItemModel *model)
{
    // Only the connections made here are cut, by handle; without this, a model replaced earlier
    // would still trigger fitRows.
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QListView::setModel(model);
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsInserted, this, &RowView::fitRows),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &RowView::fitRows),
            connect(model, &QAbstractItemModel::modelReset, this, &RowView::fitRows),
            connect(model, &QAbstractItemModel::layoutChanged, this, &RowView::fitRows),
        };
    }
    fitRows();
}

QStyleOptionViewItem RowView::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // A persistent index follows its row when others are inserted or removed, so the hover mark
    // stays with the row until the next hover event.
    if (index.isValid() && index == QModelIndex(m_hovered))
        option.state |= QStyle::State_MouseOver;
    return option;
}

void RowView::setFitsRows(bool fits)
{
    m_fitsRows = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitRows();
}

void RowView::showAsCardGrid()
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
}

void RowView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // QListView would lay every row out again and repaint the whole list. A row keeps its size when
    // its data changes, so only the changed rows are repainted.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void RowView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Row and part are worked out before the base class handles the press, so they describe the
    // layout the user pressed on.
    const int part = partAt(index, point);
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        // Another button or a press on empty space drops the earlier press, so a later release
        // cannot complete it.
        m_pressed = QPersistentModelIndex();
        return;
    }
    m_pressed = index;
    m_pressedPart = part;
    Q_EMIT partPressed(index, part);
}

void RowView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const int part = partAt(index, point);
    // If the pressed row was removed in the meantime, its persistent index is invalid and no click
    // results; if it merely moved, it still compares equal to its new index.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && m_pressed.isValid() &&
                       index == QModelIndex(m_pressed) && part == m_pressedPart;
    // Cleared before the signal goes out, so no member is touched after receivers have run.
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
    if (click)
        Q_EMIT partClicked(index, part);
}

bool RowView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter) {
        const QPoint point = static_cast<QHoverEvent *>(event)->position().toPoint();
        // Stored before the base class sees the event, so a repaint that follows finds the new
        // row.
        m_hovered = indexAt(point);
        const Qt::CursorShape shape = m_hovered.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor;
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
    } else if (event->type() == QEvent::HoverLeave) {
        m_hovered = QPersistentModelIndex();
    }
    return QListView::viewportEvent(event);
}

int RowView::partAt(const QModelIndex &index, const QPoint &point) const
{
    const auto *delegate = qobject_cast<const RowDelegate *>(itemDelegateForIndex(index));
    // With a delegate of another type there are no parts to ask for, so the row counts as one.
    if (!index.isValid() || !delegate)
        return RowDelegate::wholeRow;
    return delegate->partAt(optionFor(index), index, point);
}

void RowView::fitRows()
{
    if (!m_fitsRows)
        return;
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // Spacing lies on both sides of a row: three rows of 40 with spacing 4 and no frame give 3 *
    // (40 + 8) = 144. Without a model only the frame remains.
    int height = 2 * frameWidth();
    for (int row = 0; row < rows; ++row)
        height += sizeHintForRow(row) + 2 * spacing();
    setFixedHeight(height);
}

} // namespace hl

#include "moc_row_view.cpp"
