#pragma once

#include <QRectF>

class QImage;
class QPainter;

namespace hl {

// Draws `picture` filling the circle inscribed in `box` edge to edge, its middle kept and the rest cut
// off — how every person's picture in the app is shown.
void paintCirclePicture(QPainter &painter, const QRectF &box, const QImage &picture);

} // namespace hl
