/*
 * Paints the pulse, dot and arrow marks with whatever QPainter the caller passes, saving and
 * restoring its state around each shape so that pen, brush and opacity don't leak into later
 * drawing.
 */
#include "features/ai/views/source_button_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace hl {

QList<PulseCircle> pulseCircles(double value)
{
    QList<PulseCircle> circles;
    for (int i = 0; i < 3; ++i) {
        // The phases lie a third apart and fmod wraps them below 1. At value 0.5 they are 0.5,
        // 0.83 and 0.17, and the last gives scale 1.0 and opacity 0.83.
        const double t = std::fmod(value + i / 3.0, 1.0);
        circles.append({0.8 + 1.2 * t, std::clamp(1.0 - t, 0.0, 1.0)});
    }
    return circles;
}

void paintPulse(QPainter &painter, const QRectF &box, double value, qreal size, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const PulseCircle &circle : pulseCircles(value)) {
        painter.setOpacity(circle.opacity);
        const qreal diameter = size * circle.scale;
        painter.drawEllipse(box.center(), diameter / 2, diameter / 2);
    }
    painter.restore();
}

void paintDot(QPainter &painter, const QRectF &box, qreal diameter, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(box.center(), diameter / 2, diameter / 2);
    painter.restore();
}

void paintForwardArrow(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen and head follow the box width: a box 16 wide gets a pen of 2, a shaft from 3.2 to 12.8
    // and tip strokes reaching 4.8 back and 4.8 up and down.
    QPen pen(colour, box.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const qreal left = box.left() + box.width() * 0.2;
    const qreal right = box.right() - box.width() * 0.2;
    const qreal middle = box.center().y();
    const qreal head = box.width() * 0.3;
    painter.drawLine(QPointF(left, middle), QPointF(right, middle));
    QPainterPath tip;
    tip.moveTo(right - head, middle - head);
    tip.lineTo(right, middle);
    tip.lineTo(right - head, middle + head);
    painter.drawPath(tip);
    painter.restore();
}

} // namespace hl
