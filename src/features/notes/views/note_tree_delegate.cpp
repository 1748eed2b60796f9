/*
 * Draws a row of the notes tree from the model's roles and gives rows one fixed height. Painting
 * goes from back to front: background, then a folder's chevron, the kind's icon, a PDF's status,
 * the name and the menu icon. A running x marks where the next piece starts on the left, while the
 * menu icon's rectangle sets the limit on the right that status and name keep to. A placeholder
 * row leaves early with just its background step and its text.
 */
#include "features/notes/views/note_tree_delegate.h"

#include "features/notes/views/note_tree_icons.h"
#include "features/notes/views/note_tree_model.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

// The default serves notes. The placeholder of an empty folder does not get here, since paint
// returns before it asks for an icon.
NoteTreeIcon treeRowIcon(NoteTreeModel::RowKind kind)
{
    switch (kind) {
    case NoteTreeModel::RowKind::folder:
        return NoteTreeIcon::Folder;
    case NoteTreeModel::RowKind::canvas:
        return NoteTreeIcon::Canvas;
    case NoteTreeModel::RowKind::pdf:
        return NoteTreeIcon::Pdf;
    default:
        return NoteTreeIcon::Note;
    }
}

QColor treeRowIconColour(NoteTreeModel::RowKind kind)
{
    switch (kind) {
    case NoteTreeModel::RowKind::folder:
        return theme::folderMark;
    case NoteTreeModel::RowKind::pdf:
        return theme::pdfMark;
    case NoteTreeModel::RowKind::canvas:
        return theme::canvasMark;
    default:
        return theme::listTextOnDark;
    }
}

} // namespace

// QRect::right() is left + width - 1, so a row 200 wide starting at 0 gives an icon area from 171
// to 198.
QRect NoteTreeDelegate::menuIconRect(const QRect &row)
{
    return QRect(row.right() - menuIconWidth, row.top(), menuIconWidth, row.height());
}

void NoteTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = NoteTreeModel::RowKind(index.data(NoteTreeModel::KindRole).toInt());
    const QRect row = option.rect;
    painter->save();
    // The chosen mark is tested first, so hovering does not change its colour; a placeholder row
    // does not light up.
    if (index.data(NoteTreeModel::SelectedRole).toBool())
        painter->fillRect(row, theme::noteTreeChosen);
    else if (option.state & QStyle::State_MouseOver && kind != NoteTreeModel::RowKind::empty)
        painter->fillRect(row, theme::noteTreeHover);

    if (kind == NoteTreeModel::RowKind::empty) {
        QFont small = option.font;
        small.setPixelSize(11);
        painter->setFont(small);
        painter->setPen(theme::faintText);
        painter->drawText(row.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        painter->restore();
        return;
    }

    // In a row starting at 0 the name begins at 4 + 18 + 8 = 30, or at 42 for a folder, whose
    // chevron takes 12 more.
    int x = row.left() + 4;
    if (kind == NoteTreeModel::RowKind::folder) {
        // The open state: a small chevron before the folder.
        const bool open = option.state & QStyle::State_Open;
        painter->setPen(QPen(theme::listTextOnDark, 1.5));
        const QPointF c(x + 5, row.center().y() + 0.5);
        if (open)
            painter->drawPolyline(QPolygonF{c + QPointF(-3.5, -2), c + QPointF(0, 2), c + QPointF(3.5, -2)});
        else
            painter->drawPolyline(QPolygonF{c + QPointF(-2, -3.5), c + QPointF(2, 0), c + QPointF(-2, 3.5)});
        x += 12;
    }
    const int iconSize = 18;
    noteTreeIcon(treeRowIcon(kind), treeRowIconColour(kind))
        .paint(painter, QRect(x, row.center().y() - iconSize / 2, iconSize, iconSize));
    x += iconSize + 8;

    const QRect menu = menuIconRect(row);
    // Ends 4 pixels before the menu icon; a PDF row pulls the right side in further once the width
    // of its status is known.
    QRect textRect(x, row.top(), menu.left() - x - 4, row.height());
    painter->setPen(theme::listTextOnDark);
    painter->setFont(option.font);
    if (kind == NoteTreeModel::RowKind::pdf) {
        QFont small = option.font;
        small.setPixelSize(10);
        const QString status = index.data(NoteTreeModel::StatusRole).toString();
        const int statusWidth = QFontMetrics(small).horizontalAdvance(status) + 6;
        // The inner save and restore keep the small font and the status colour from reaching the
        // name, which is drawn afterwards.
        painter->save();
        painter->setFont(small);
        // A failed PDF stands out: it cannot be opened, and its tooltip says why.
        painter->setPen(status == NoteTreeModel::failedPdfStatus ? theme::messageRed : theme::filterText);
        painter->drawText(QRect(menu.left() - statusWidth, row.top(), statusWidth, row.height()),
                          Qt::AlignVCenter | Qt::AlignRight, status);
        painter->restore();
        textRect.setRight(menu.left() - statusWidth - 4);
    }
    // Cut only here, when the status has taken its share of the width.
    const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    noteTreeIcon(NoteTreeIcon::More, theme::secondaryTextOnDark).paint(painter, menu.adjusted(6, 7, -6, -7));
    painter->restore();
}

QSize NoteTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index);
    return QSize(option.rect.width(), rowHeight);
}

} // namespace hl

#include "moc_note_tree_delegate.cpp"
