/*
 * Draws a clickable card of three centred labels and reports a click when the left button is
 * released over it. The constructor installs the opacity effect that changeEvent() later adjusts,
 * so the two must be changed together.
 */
#include "features/spaces/views/content_source_card.h"

#include "ui/theme_style.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace hl {

ContentSourceCard::ContentSourceCard(const QString &icon, const QString &title, const QString &subtitle,
                                     QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(110);
    // Qt style sheets write the namespace separator "::" as "--". Naming this class keeps the
    // border off the labels, which are QFrames too.
    setStyleSheet(
        theme::styleSheet(QStringLiteral("hl--ContentSourceCard { border: 1px solid %1; border-radius: 12px; "
                                         "background: %2; }"),
                          {theme::divider, theme::panelBackground}));
    auto *iconLabel = new QLabel(icon, this);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setStyleSheet(QStringLiteral("font-size: 28px;"));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px;"), {theme::secondaryText}));
    auto *column = new QVBoxLayout(this);
    column->addWidget(iconLabel);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
}

void ContentSourceCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the pressed card even when the pointer has left it, so dragging off
    // cancels the click: on a card 200 wide, x = 210 is outside.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void ContentSourceCard::changeEvent(QEvent *event)
{
    // Also arrives when a parent is disabled or enabled, as isEnabled() takes the parents into
    // account. The cast relies on the effect set in the constructor.
    if (event->type() == QEvent::EnabledChange)
        static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(isEnabled() ? 1.0 : 0.4);
    QFrame::changeEvent(event);
}

} // namespace hl

#include "moc_content_source_card.cpp"
