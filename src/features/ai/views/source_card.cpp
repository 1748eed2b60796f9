/*
 * Builds a styled frame with an empty column for the caller to fill, and turns a left-button
 * release inside it into a call of the tap action, if there is one.
 */
#include "features/ai/views/source_card.h"

#include "ui/theme_style.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

SourceCard::SourceCard(const QColor &border, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent), m_onTap(std::move(onTap)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sourceCard"));
    // The rule selects by object name, so the name must stay sourceCard for the background and
    // border to apply.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#sourceCard { background: %1; border: 1px solid %2; border-radius: 12px; }"),
        {theme::softBackground, border}));
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(6);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void SourceCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QFrame::mouseReleaseEvent(event);
}

} // namespace hl

#include "moc_source_card.cpp"
