/*
 * Supplies what row delegates share: a default hit test that treats the row as one part, and a
 * background for chosen or hovered rows.
 */
#include "ui/row_delegate.h"

#include <QPainter>

namespace hl {

int RowDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                        const QPoint &point) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    Q_UNUSED(point)
    return wholeRow;
}

void RowDelegate::paintRowBackground(QPainter *painter, const QStyleOptionViewItem &option, bool selected,
                                     const QColor &selectedColour, const QColor &hover, qreal radius)
{
    const bool under = option.state & QStyle::State_MouseOver;
    if (!selected && !under)
        return;
    // The caller draws on with the same painter, so its pen, brush and render hint are put back
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? selectedColour : hover);
    painter->drawRoundedRect(QRectF(option.rect), radius, radius);
    painter->restore();
}

} // namespace hl

#include "moc_row_delegate.cpp"
