/*
 * Draws a shadow as a separate widget that mirrors its target through an event filter. Moves,
 * resizes, showing and hiding of the target lead to follow, and a change of stacking puts the
 * shadow back under it. Painting copies a stored picture, which is redrawn only when its pixel
 * size no longer fits.
 */
#include "features/chat/views/soft_shadow.h"

#include <QEvent>
#include <QPainter>

namespace hl {

SoftShadow::SoftShadow(QWidget *target, int cornerRadius, int blur, QPoint offset, QColor colour)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_cornerRadius(cornerRadius)
    , m_blur(blur)
    , m_offset(offset)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    target->installEventFilter(this);
    follow();
    stackUnder(target);
}

bool SoftShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        case QEvent::ZOrderChange:
            stackUnder(m_target);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoftShadow::follow()
{
    // A target at (100, 100) sized 200 x 50, with blur 10 and offset (0, 4), puts the shadow at
    // (90, 94) sized 220 x 70.
    setGeometry(m_target->geometry().adjusted(-m_blur, -m_blur, m_blur, m_blur).translated(m_offset));
    // isHidden tells of the target's own state, so a parent not yet shown does not count as
    // hidden.
    setVisible(!m_target->isHidden());
}

void SoftShadow::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Compared in device pixels, so a change of screen scale redraws the picture too.
    if (m_picture.size() != size() * ratio)
        drawPicture();
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void SoftShadow::drawPicture()
{
    const qreal ratio = devicePixelRatioF();
    m_picture = QPixmap(size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Rings from the outer edge in, each adding a step of the colour: a ramp from clear to the colour.
    QColor step = m_colour;
    // With blur 19 and alpha 0.1, each of the 20 rings adds 0.01.
    step.setAlphaF(m_colour.alphaF() * 2 / (m_blur + 1));
    painter.setBrush(step);
    const QRectF outer = QRectF(rect());
    for (int ring = 0; ring <= m_blur; ++ring) {
        const qreal radius = m_cornerRadius + m_blur - ring;
        painter.drawRoundedRect(outer.adjusted(ring, ring, -ring, -ring), radius, radius);
    }
}

} // namespace hl

#include "moc_soft_shadow.cpp"
