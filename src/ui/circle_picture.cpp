/*
 * Scales a picture to cover a box, centres it and clips it to the inscribed ellipse.
 */
#include "ui/circle_picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace hl {

void paintCirclePicture(QPainter &painter, const QRectF &box, const QImage &picture)
{
    const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 200 x 100 picture in a 50 x 50 box scales to 100 x 50, so 25 is cut off on each side.
    const QRectF target(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(circle, Qt::IntersectClip);
    painter.drawImage(target, picture);
    painter.restore();
}

} // namespace hl
