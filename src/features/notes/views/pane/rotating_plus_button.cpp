/*
 * Paints a round button whose plus is turned by m_angle. setOpen starts an animation, each step of
 * which stores a new angle and asks for a repaint, so paintEvent only reads the angle and knows
 * nothing of the timing.
 */
#include "features/notes/views/pane/rotating_plus_button.h"

#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

RotatingPlusButton::RotatingPlusButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("mainActionButton"));
    setCursor(Qt::PointingHandCursor);
    m_turn.setDuration(200);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void RotatingPlusButton::setOpen(bool open)
{
    // Repeating the present state must not restart a turn that is under way.
    if (m_open == open)
        return;
    m_open = open;
    m_turn.stop();
    // Starting from the present angle avoids a jump: closed again at 30 degrees, the plus turns
    // back from 30. Both ends are doubles because the animation interpolates between values of one
    // type.
    m_turn.setStartValue(m_angle);
    m_turn.setEndValue(open ? 45.0 : 0.0);
    m_turn.start();
}

QSize RotatingPlusButton::sizeHint() const
{
    return {56, 56};
}

void RotatingPlusButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? theme::actionButtonPressed : theme::actionButton);
    const double side = std::min(width(), height()) - 4.0;
    painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    // With the origin at the centre, the rotation turns the plus about its own middle. For a
    // 56-pixel button the disc is 52 wide and each arm 10.4 long.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.setPen(QPen(theme::onAccent, 3, Qt::SolidLine, Qt::RoundCap));
    const double arm = side / 5;
    painter.drawLine(QPointF(-arm, 0), QPointF(arm, 0));
    painter.drawLine(QPointF(0, -arm), QPointF(0, arm));
}

} // namespace hl

#include "moc_rotating_plus_button.cpp"
