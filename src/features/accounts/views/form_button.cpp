/*
 * Paints a button whose colours slide between an enabled and a disabled look. setDisabledLook
 * starts an animation, its values land in m_disabledness, and each one asks for a repaint that
 * mixes both colours from that number. QWidget's own enabled state is not touched, so clicks still
 * arrive.
 */
#include "features/accounts/views/form_button.h"

#include "ui/enter_activates.h"
#include "ui/focus_ring.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr qreal formButtonRadius = 10;

// Mixes each channel linearly: a red of 0.2 going to 0.6 comes out as 0.4 at amount 0.5. Alpha is
// not carried over, so the result is opaque.
QColor blend(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

} // namespace

FormButton::FormButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("formButton"));
    setText(QStringLiteral("Next"));
    setFixedSize(buttonWidth, buttonHeight);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and shown with a ring; a click does not leave the ring behind.
    setFocusPolicy(Qt::TabFocus);
    enterActivates(this);
    QFont label = font();
    label.setPixelSize(16);
    label.setWeight(QFont::DemiBold);
    setFont(label);

    m_lookChange.setDuration(lookChangeMs);
    connect(&m_lookChange, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_disabledness = value.toReal();
        update();
    });
}

void FormButton::setDisabledLook(bool disabled)
{
    // Pages call this on each render; without the early return a repeated call would restart the
    // fade.
    if (disabled == m_disabledLook)
        return;
    m_disabledLook = disabled;
    m_lookChange.stop();
    // Starts from the mix on screen, so a change reversed at 0.4 runs back from 0.4 without a
    // jump.
    m_lookChange.setStartValue(m_disabledness);
    m_lookChange.setEndValue(disabled ? 1.0 : 0.0);
    m_lookChange.start();
}

QColor FormButton::backgroundColour() const
{
    return blend(theme::lightBlue, theme::grey, m_disabledness);
}

QColor FormButton::labelColour() const
{
    return blend(theme::onAccent, theme::excerptText, m_disabledness);
}

void FormButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColour());
    painter.drawRoundedRect(QRectF(rect()), formButtonRadius, formButtonRadius);
    if (hasFocus())
        drawFocusRing(painter, QRectF(rect()), formButtonRadius);
    painter.setPen(labelColour());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace hl

#include "moc_form_button.cpp"
