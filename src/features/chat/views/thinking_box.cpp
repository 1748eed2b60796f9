/*
 * Builds a framed box with a fixed heading over one text label. The label itself stores the text:
 * setText writes to it and text reads it back, so there is no second copy to keep in step.
 */
#include "features/chat/views/thinking_box.h"

#include "ui/theme_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hl {

ThinkingBox::ThinkingBox(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("thinkingBox"));
    // The rules name the object, so the border and background fall on the box and not on the
    // labels inside it.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#thinkingBox { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "#thinkingBox QLabel { border: none; background: transparent; }"),
        {theme::panelBackground, theme::divider}));
    auto *title = new QLabel(QStringLiteral("Thinking..."), this);
    title->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px; font-style: italic; font-weight: 600;"),
                          {theme::faintText}));
    // Plain text keeps any markup in the reasoning visible as typed instead of having it rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1; font-size: 13px; font-style: italic;"),
                                            {theme::secondaryText}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_text);
}

void ThinkingBox::setText(const QString &text)
{
    // Setting the same text again leaves the label alone.
    if (m_text->text() != text)
        m_text->setText(text);
}

QString ThinkingBox::text() const
{
    return m_text->text();
}

} // namespace hl
