#include "features/notes/views/sidebar_divider.h"

#include <QMouseEvent>
#include <QPainter>

namespace hl {

SidebarDivider::SidebarDivider(std::function<void(int)> onDrag, QWidget *parent)
    : QWidget(parent), m_onDrag(std::move(onDrag))
{
    setObjectName(QStringLiteral("sidebarDivider"));
    setFixedWidth(thickness);
    setCursor(Qt::SplitHCursor);
}

void SidebarDivider::mousePressEvent(QMouseEvent *event)
{
    m_lastX = int(event->globalPosition().x());
    event->accept();
}

void SidebarDivider::mouseMoveEvent(QMouseEvent *event)
{
    const int x = int(event->globalPosition().x());
    if (event->buttons() & Qt::LeftButton && x != m_lastX) {
        m_onDrag(x - m_lastX);
        m_lastX = x;
    }
    event->accept();
}

void SidebarDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0x42, 0x42, 0x42));
}

} // namespace hl
