#pragma once

#include <QColor>

class QWidget;

namespace hl {

// Fills `widget` as a panel with antialiased corners of `radius`; outside the corners whatever lies
// behind the widget shows. Call it from the widget's paintEvent, and keep the children at least
// `radius` from the edges so none covers a corner.
void paintRoundedPanel(QWidget &widget, const QColor &fill, qreal radius);

} // namespace hl
