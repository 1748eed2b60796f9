#include "features/collab/views/toggle_switch.h"

#include <QPainter>

namespace hl {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    return {40, 22};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(0x21, 0x96, 0xF3, 150) : QColor(0x54, 0x6E, 0x7A));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = height() - 2;
    const QRectF knobBox(isChecked() ? width() - knob - 1 : 1, 1, knob, knob);
    painter.setBrush(isChecked() ? QColor(0x21, 0x96, 0xF3) : QColor(0xEC, 0xEF, 0xF1));
    painter.drawEllipse(knobBox);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x90, 0xCA, 0xF9), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                                height() / 2.0);
    }
}

} // namespace hl
