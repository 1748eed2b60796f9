#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace hl::richtext {

// The small pictures embeds draw, as vectors.
void paintBrokenImage(QPainter &painter, const QRectF &box, const QColor &colour);
void paintPdfIcon(QPainter &painter, const QRectF &box);
// The resize handle's grip: three short diagonal strokes.
void paintDragGrip(QPainter &painter, const QRectF &box, const QColor &colour);
// A progress ring, three quarters drawn.
void paintSpinner(QPainter &painter, const QRectF &box, const QColor &colour);

} // namespace hl::richtext
