#pragma once

#include "ui/row_delegate.h"

#include <QSize>

namespace hl {

// Paints one card of the template browser at the size the browser gives: the tile, the load and (own
// templates) delete buttons, the name, the node count and sharing badges, the description, and a
// footer with the creation time or the owner, the likes and the uses.
class TemplateCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum Part { LoadButton = 1, DeleteButton, LikeCounter };

    using RowDelegate::RowDelegate;

    void setCardSize(QSize size) { m_cardSize = size; }
    QSize cardSize() const { return m_cardSize; }
    static QRect partRect(Part part, const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    void paintFooter(QPainter &painter, const QRect &card, const QFont &base, const QModelIndex &index) const;

    QSize m_cardSize{300, 200};
};

} // namespace hl
