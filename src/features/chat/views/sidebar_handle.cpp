/*
 * Turns mouse moves with the left button held into sideways steps, each measured from the previous
 * event.
 */
#include "features/chat/views/sidebar_handle.h"

#include <QMouseEvent>
#include <QPainter>

namespace hl {

SidebarHandle::SidebarHandle(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(2);
    setCursor(Qt::SplitHCursor);
}

void SidebarHandle::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates stay valid when the bar itself moves during the drag.
    m_lastX = int(event->globalPosition().x());
}

void SidebarHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int x = int(event->globalPosition().x());
    Q_EMIT dragged(x - m_lastX);
    // Moving from 100 to 104 to 110 reports 4, then 6.
    m_lastX = x;
}

void SidebarHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
}

} // namespace hl
