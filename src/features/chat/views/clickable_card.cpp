#include "features/chat/views/clickable_card.h"

#include <QMouseEvent>

namespace hl {

ClickableCard::ClickableCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("#panelCard { background: #ffffff; border: 1px solid #e0e0e0; border-radius: 8px; }"
                       "#panelCard:hover { background: #f5f9ff; }"));
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace hl
