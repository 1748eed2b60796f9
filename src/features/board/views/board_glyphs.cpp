/*
 * Draws a heart as two cubic curves whose points are fractions of the given box, so the shape
 * grows with it.
 */
#include "features/board/views/board_glyphs.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

void paintHeart(QPainter &painter, const QRectF &box, bool filled)
{
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath heart;
    heart.moveTo(box.left() + w / 2, box.top() + h * 0.95);
    heart.cubicTo(box.left() - w * 0.1, box.top() + h * 0.5, box.left() + w * 0.1, box.top() - h * 0.05,
                  box.left() + w / 2, box.top() + h * 0.3);
    // Mirrors the left half about the middle and ends at the starting tip, which closes the
    // outline.
    heart.cubicTo(box.right() - w * 0.1, box.top() - h * 0.05, box.right() + w * 0.1, box.top() + h * 0.5,
                  box.left() + w / 2, box.top() + h * 0.95);
    painter.setPen(QPen(filled ? theme::messageRed : theme::text, 1.3));
    painter.setBrush(filled ? QBrush(theme::messageRed) : Qt::NoBrush);
    painter.drawPath(heart);
}

} // namespace hl
