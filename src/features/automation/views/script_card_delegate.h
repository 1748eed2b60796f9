#pragma once

#include "ui/row_delegate.h"

#include <QSize>

namespace hl {

// Paints one card of the saved-scripts panel at the size the panel gives: the script's tile with its
// sharing badge, the view, add and (own scripts) delete buttons, the name, the cell count and sharing
// chips, the description, and a bottom row with the creation time or the owner, the likes and the uses.
class ScriptCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum Part { ViewButton = 1, AddButton, DeleteButton, LikeCounter };

    using RowDelegate::RowDelegate;

    // Every card has this size; the panel sets it from its width.
    void setCardSize(QSize size) { m_cardSize = size; }
    QSize cardSize() const { return m_cardSize; }
    // Where a part of the card `card` sits.
    static QRect partRect(Part part, const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    void paintTop(QPainter &painter, const QRect &card, const QModelIndex &index) const;
    void paintChips(QPainter &painter, const QRect &card, const QFont &base, const QModelIndex &index) const;
    void paintBottom(QPainter &painter, const QRect &card, const QFont &base, const QModelIndex &index) const;

    QSize m_cardSize{300, 333};
};

} // namespace hl
