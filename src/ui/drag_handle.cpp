/*
 * Turns pointer movement into a column size: a press records the pointer's x, and each move with
 * the left button down feeds the difference to dragBy, which clamps the size and emits resized.
 * The handle resizes no column itself. Set the range before the size, since both limits start at 0
 * and clamp every size to 0.
 */
#include "ui/drag_handle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace hl {

DragHandle::DragHandle(Column sized, QWidget *parent) : QWidget(parent), m_sized(sized)
{
    setCursor(Qt::SplitHCursor);
    setFixedWidth(m_lineWidth);
}

void DragHandle::setLine(int width, int lineWidth, const QColor &colour)
{
    setFixedWidth(width);
    m_lineWidth = lineWidth;
    m_colour = colour;
    update();
}

void DragHandle::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // std::clamp needs minimum <= maximum. A size cut down here is not reported through resized.
    m_size = std::clamp(m_size, m_minimum, m_maximum);
}

void DragHandle::setSize(double size)
{
    m_size = std::clamp(size, m_minimum, m_maximum);
}

void DragHandle::dragBy(double deltaX)
{
    // From a size of 200, a step of +5 gives 205 for a left column and 195 for a right one.
    const double step = m_sized == Column::Left ? deltaX : -deltaX;
    m_size = std::clamp(m_size + step, m_minimum, m_maximum);
    Q_EMIT resized(m_size);
}

void DragHandle::mousePressEvent(QMouseEvent *event)
{
    m_lastX = event->globalPosition().x();
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Global, because the bar may move with the column it resizes, which would shift local
    // coordinates.
    const double x = event->globalPosition().x();
    const double delta = x - m_lastX;
    m_lastX = x;
    if (delta != 0)
        dragBy(delta);
}

void DragHandle::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRectF((width() - m_lineWidth) / 2.0, 0, m_lineWidth, height()), m_colour);
}

} // namespace hl

#include "moc_drag_handle.cpp"
