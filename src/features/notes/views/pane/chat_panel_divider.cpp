/*
 * Turns left-button drags into horizontal steps and paints the line they grab.
 */
#include "features/notes/views/pane/chat_panel_divider.h"

#include <QMouseEvent>
#include <QPainter>

namespace hl {

ChatPanelDivider::ChatPanelDivider(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chatPanelDivider"));
    setCursor(Qt::SplitHCursor);
    setFixedWidth(6);
}

void ChatPanelDivider::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates stay steady when a slot moves the divider under the pointer.
    m_lastX = event->globalPosition().x();
}

void ChatPanelDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->globalPosition().x();
    // A press at 500 followed by moves to 503 and 501 reports 3, then -2.
    const double delta = x - m_lastX;
    m_lastX = x;
    Q_EMIT dragged(delta);
}

void ChatPanelDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centred in the 6 px width, the line covers 2 to 4.
    painter.fillRect(QRectF(width() / 2.0 - 1, 0, 2, height()), QColor(0xE0, 0xE0, 0xE0));
}

} // namespace hl
