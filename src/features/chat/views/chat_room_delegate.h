#pragma once

#include "ui/row_delegate.h"

namespace hl {

// Paints one room of the sidebar: the star of a saved room or the mark of a recent one, or the check
// box while rooms are picked; the title cut at 150 pixels (white, light blue and bold when ticked);
// and a recent room's options button at its end. The pointer over a room lights it a little.
class ChatRoomDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static constexpr int optionsButton = 1;

    using RowDelegate::RowDelegate;

    // Where the title of the room drawn with `option` goes, and the font it is drawn in.
    static QRect titleRect(const QStyleOptionViewItem &option, const QModelIndex &index);
    static QFont titleFont(const QStyleOptionViewItem &option, const QModelIndex &index);
    static QRect optionsButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;
};

} // namespace hl
