#pragma once

#include <QStyledItemDelegate>

namespace hl {

// Paints the rows of a RowView, and tells which part of a row a point is on: the row itself, or one
// of the buttons the subclass draws in it (numbered from 1), so that the view can say which was
// clicked.
class RowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int wholeRow = 0;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The part at `point` of the row drawn with `option` (its rect in the view's viewport).
    virtual int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                       const QPoint &point) const;

protected:
    // The row's background: `selected` fills it, else the pointer over it does with `hover`, within
    // the rounded rect of `radius`.
    static void paintRowBackground(QPainter *painter, const QStyleOptionViewItem &option, bool selected,
                                   const QColor &selectedColour, const QColor &hover, qreal radius = 0);
};

} // namespace hl
