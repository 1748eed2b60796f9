/*
 * Puts a prompt and a flat button styled as a link side by side, and passes the button's click on
 * as linkActivated.
 */
#include "features/accounts/views/link_row.h"

#include "ui/enter_activates.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hl {

// Both children get the row as their parent at once, so the row deletes them.
LinkRow::LinkRow(const QString &prompt, const QString &link, QWidget *parent)
    : QWidget(parent), m_prompt(new QLabel(prompt, this)), m_link(new QPushButton(link, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // This stretch and the one at the end share the spare width and keep the pair in the middle.
    layout->addStretch();
    layout->addWidget(m_prompt);

    m_link->setObjectName(QStringLiteral("linkButton"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setIcon(glyphIcon(Glyph::ArrowForward, theme::lightBlue));
    m_link->setIconSize(QSize(14, 14));
    // The arrow after the text.
    m_link->setLayoutDirection(Qt::RightToLeft);
    // Reached with Tab, framed while it has the focus, followed with Enter or Space.
    m_link->setFocusPolicy(Qt::TabFocus);
    // The transparent border holds the place of the focus border, so the text does not shift when
    // the focus comes or goes.
    m_link->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 500; background: transparent;"
                       " border: 1px solid transparent; border-radius: 3px; padding: 0px 2px; }"
                       "QPushButton:focus { border-color: %2; }")
            .arg(theme::lightBlue.name(), theme::focus.name()));
    enterActivates(m_link);
    // clicked carries a bool that linkActivated does not take; Qt drops the surplus argument.
    connect(m_link, &QPushButton::clicked, this, &LinkRow::linkActivated);
    layout->addWidget(m_link);
    layout->addStretch();
}

} // namespace hl

#include "moc_link_row.cpp"
