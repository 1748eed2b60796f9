#pragma once

#include <QRectF>

class QPainter;

namespace hl {

// The ring that marks the keyboard focus on the buttons that paint themselves: theme::focus, inside
// `bounds`, following the button's rounded corners.
void drawFocusRing(QPainter &painter, const QRectF &bounds, qreal cornerRadius);

} // namespace hl
