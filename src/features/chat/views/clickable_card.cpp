/*
 * Styles a framed card that changes colour under the pointer and turns a left release inside it
 * into a clicked signal.
 */
#include "features/chat/views/clickable_card.h"

#include "ui/theme_style.h"

#include <QMouseEvent>

namespace hl {

ClickableCard::ClickableCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelCard"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#panelCard { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "#panelCard:hover { background: %3; }"),
        {theme::pageBackground, theme::divider, theme::cardHover}));
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first and the signal last, so nothing here touches the card after its
    // slots ran.
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace hl

#include "moc_clickable_card.cpp"
