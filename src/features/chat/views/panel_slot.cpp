/*
 * Holds one widget and slides its own width to a target, starting closed at 0.
 */
#include "features/chat/views/panel_slot.h"

#include <QHBoxLayout>
#include <QVariantAnimation>

namespace hl {

PanelSlot::PanelSlot(bool animated, QWidget *parent)
    : QWidget(parent), m_animated(animated), m_animation(new QVariantAnimation(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(0);
    m_animation->setDuration(400);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedWidth(value.toInt()); });
}

void PanelSlot::setTargetWidth(int width)
{
    if (width == m_target)
        return;
    m_target = width;
    // Nobody sees a hidden slot move, so it jumps; stopping first keeps a running animation from
    // overwriting the width.
    if (!m_animated || !isVisible()) {
        m_animation->stop();
        setFixedWidth(width);
        return;
    }
    m_animation->stop();
    // Starts from the present width: turned back at 120 on the way to 300, it runs 120 to 0
    // without a jump.
    m_animation->setStartValue(this->width());
    m_animation->setEndValue(width);
    m_animation->start();
}

void PanelSlot::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    // Deleted later, as the call may come from a signal of the old content.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

} // namespace hl

#include "moc_panel_slot.cpp"
