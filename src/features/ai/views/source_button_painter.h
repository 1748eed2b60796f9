#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace hl {

// One of the pulse's three circles at a moment of the animation.
struct PulseCircle
{
    qreal scale;   // times the circle's size, 0.8 to 2.0
    qreal opacity; // 1 to 0
};

// The three circles for the animation value `value` (0 to 1): circle i runs a third of a period
// after circle i - 1, growing while it fades.
QList<PulseCircle> pulseCircles(double value);

// The circles, centred in `box`, each `size` across before scaling.
void paintPulse(QPainter &painter, const QRectF &box, double value, qreal size, const QColor &colour);

// A filled dot of `diameter` centred in `box`.
void paintDot(QPainter &painter, const QRectF &box, qreal diameter, const QColor &colour);

// A right-pointing arrow filling `box`.
void paintForwardArrow(QPainter &painter, const QRectF &box, const QColor &colour);

} // namespace hl
