/*
 * Draws a checkable button as a sliding switch. The base class handles clicks and keys and holds
 * the checked state; the painting only reads that state and the current size.
 */
#include "features/collab/views/toggle_switch.h"

#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    // Without this the button would not keep a state and isChecked() would stay false.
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
    painter.setBrush(isChecked() ? theme::switchTrackOn : theme::switchTrackOff);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At the hinted 40 by 22 the knob is 20 across and starts at x 1 when off and at 40 - 20 - 1 =
    // 19 when on. The track is 16 high, so the knob stands out above and below it.
    const qreal knob = height() - 2;
    const QRectF knobBox(isChecked() ? width() - knob - 1 : 1, 1, knob, knob);
    painter.setBrush(isChecked() ? theme::accent : theme::switchThumbOff);
    painter.drawEllipse(knobBox);
    if (hasFocus()) {
        painter.setPen(QPen(theme::softAccentOnDark, 1));
        // The knob's brush is still set here; left in place, it would fill the focus outline and
        // cover the switch.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                                height() / 2.0);
    }
}

} // namespace hl

#include "moc_toggle_switch.cpp"
