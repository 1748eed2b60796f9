/*
 * Strokes an unfilled rounded rectangle and leaves the painter's state as it found it.
 */
#include "ui/focus_ring.h"

#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr qreal ringWidth = 2;

} // namespace

void drawFocusRing(QPainter &painter, const QRectF &bounds, qreal cornerRadius)
{
    // A stroke lies half on each side of its path, so moving the path in by 1 keeps the ring
    // within the bounds; the radius shrinks to match.
    const qreal inset = ringWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::focus, ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
    painter.restore();
}

} // namespace hl
