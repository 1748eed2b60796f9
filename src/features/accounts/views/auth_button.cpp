/*
 * Paints a sign-up button by hand: the constructor fixes its size, font and focus behaviour, and
 * paintEvent reads label, icon, pressed and focus state back from QAbstractButton on each repaint.
 */
#include "features/accounts/views/auth_button.h"

#include "ui/enter_activates.h"
#include "ui/focus_ring.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr qreal authButtonRadius = 10;
constexpr int iconSide = 22;
constexpr int iconInset = 16;

} // namespace

AuthButton::AuthButton(const QString &label, const QIcon &icon, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("authButton"));
    setText(label);
    setIcon(icon);
    setFixedSize(250, 45);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and shown with a ring; a click does not leave the ring behind.
    setFocusPolicy(Qt::TabFocus);
    enterActivates(this);
    QFont labelFont = font();
    labelFont.setPixelSize(15);
    labelFont.setWeight(QFont::DemiBold);
    setFont(labelFont);
}

void AuthButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? theme::lightBlue.darker(115) : theme::lightBlue);
    painter.drawRoundedRect(QRectF(rect()), authButtonRadius, authButtonRadius);
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), authButtonRadius);
    // Centres the icon vertically with integer division: (45 - 22) / 2 gives 11, so it covers x 16
    // to 38 and y 11 to 33.
    const QRect iconBox(iconInset, (height() - iconSide) / 2, iconSide, iconSide);
    icon().paint(&painter, iconBox);
    painter.setPen(theme::onAccent);
    // Centred over the whole button, not the space beside the icon: a label wider than 174 pixels
    // would start left of x 38 and run into the icon.
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace hl

#include "moc_auth_button.cpp"
