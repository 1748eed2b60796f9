/*
 * Draws a widget's whole rectangle as one filled rounded shape, without an outline that would
 * widen its edge.
 */
#include "ui/rounded_panel.h"

#include <QPainter>
#include <QWidget>

namespace hl {

void paintRoundedPanel(QWidget &widget, const QColor &fill, qreal radius)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget.rect()), radius, radius);
}

} // namespace hl
