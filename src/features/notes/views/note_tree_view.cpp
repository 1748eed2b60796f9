/*
 * Sorts mouse input on the tree into menu requests, taps and drags. A press either leaves at once
 * as a signal, for the right button or a menu icon, or is kept in m_pressed and handed on to
 * QTreeView. The release counts as a tap when it lands on the kept row. A drag clears m_pressed
 * first, so that the same press does not count as a tap as well. The model supplies the dragged
 * data and the row kinds.
 */
#include "features/notes/views/note_tree_view.h"

#include "features/notes/views/note_tree_delegate.h"
#include "features/notes/views/note_tree_icons.h"
#include "features/notes/views/note_tree_model.h"
#include "ui/theme_style.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace hl {

namespace {

// The card that follows the pointer: the row's icon, 8 px, its name, on a dark rounded box.
QPixmap treeDragCard(const QModelIndex &index, const QFont &font, qreal ratio)
{
    const auto kind = NoteTreeModel::RowKind(index.data(NoteTreeModel::KindRole).toInt());
    // Any kind without its own case, such as the line of an empty folder, falls back to the note
    // icon.
    const NoteTreeIcon icon = kind == NoteTreeModel::RowKind::folder   ? NoteTreeIcon::Folder
                              : kind == NoteTreeModel::RowKind::canvas ? NoteTreeIcon::Canvas
                              : kind == NoteTreeModel::RowKind::pdf    ? NoteTreeIcon::Pdf
                                                                       : NoteTreeIcon::Note;
    const QColor colour = kind == NoteTreeModel::RowKind::folder ? theme::folderMark
                          : kind == NoteTreeModel::RowKind::pdf  ? theme::pdfMark
                                                                 : theme::textOnDark;
    const QFontMetrics metrics(font);
    const QString name = metrics.elidedText(index.data().toString(), Qt::ElideRight, 200);
    // Padding 12, icon 18, gap 8, the name, padding 12: a name 80 px wide gives a card of 130 by
    // 32.
    const QSize size(12 + 18 + 8 + metrics.horizontalAdvance(name) + 12, 32);
    // The pixmap is allocated in device pixels but painted in logical ones: at ratio 2 a 130 by 32
    // card holds 260 by 64 pixels.
    QPixmap card(size * ratio);
    card.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would show outside the rounded corners.
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::dragBadge);
    painter.drawRoundedRect(QRectF(QPointF(), size), 6, 6);
    noteTreeIcon(icon, colour).paint(&painter, QRect(12, 7, 18, 18));
    painter.setPen(theme::textOnDark);
    painter.setFont(font);
    painter.drawText(QRect(38, 0, size.width() - 38, size.height()), Qt::AlignVCenter, name);
    return card;
}

} // namespace

NoteTreeView::NoteTreeView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("noteTree"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(16);
    // Lets the view measure a single row for all, so the delegate must give every row the same
    // height.
    setUniformRowHeights(true);
    setItemDelegate(new NoteTreeDelegate(this));
    // Rows are never drawn selected; the selection only lets a pressed row start a drag.
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click in the tree leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setExpandsOnDoubleClick(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Folders draw their own chevron; the style's branch marks would repeat it.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("QTreeView { background: transparent; color: %1; }"
                       "QTreeView::branch { image: none; border-image: none; background: transparent; }"),
        {theme::listTextOnDark}));
}

// Null while no model is set or when the model is of another class, a proxy included.
NoteTreeModel *NoteTreeView::treeModel() const
{
    return qobject_cast<NoteTreeModel *>(model());
}

void NoteTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Cleared before any early return, so a right click or a press on a menu icon leaves no row
    // for the release to match.
    m_pressed = QModelIndex();
    if (event->button() == Qt::RightButton) {
        // The innermost folder of the row: the row itself when it is a folder.
        QModelIndex folder = index;
        // Climbs from the pressed row towards the root. A root note or the blank area ends in an
        // invalid index, and no menu is requested.
        while (folder.isValid() && treeModel()->kindOf(folder) != NoteTreeModel::RowKind::folder)
            folder = folder.parent();
        if (folder.isValid())
            Q_EMIT folderMenuRequested(folder);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() &&
        treeModel()->kindOf(index) != NoteTreeModel::RowKind::empty &&
        NoteTreeDelegate::menuIconRect(visualRect(index)).contains(event->position().toPoint())) {
        // QTreeView does not see this press, so it neither selects the row nor prepares a drag.
        Q_EMIT menuIconPressed(index, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    m_pressed = index;
    QTreeView::mousePressEvent(event);
}

void NoteTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Decided before m_pressed is cleared on the next line. A press on one row released on another
    // is no tap.
    const bool tap = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // Emitted last, when QTreeView is done with the release, so a slot may change the rows.
    if (tap)
        Q_EMIT rowTapped(index);
}

void NoteTreeView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex index = currentIndex().isValid() ? currentIndex() : m_pressed;
    QMimeData *data = model()->mimeData({index});
    // Without data no drag starts and m_pressed stays, so the release can still be a tap.
    if (!data)
        return;
    m_pressed = QModelIndex();
    // The drag object takes ownership of the mime data.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap card = treeDragCard(index, font(), devicePixelRatioF());
    drag->setPixmap(card);
    // Holds the card by its icon, which covers 12 to 30 across and 7 to 25 down.
    drag->setHotSpot(QPoint(16, 16));
    drag->exec(supportedActions, Qt::MoveAction);
}

} // namespace hl

#include "moc_note_tree_view.cpp"
