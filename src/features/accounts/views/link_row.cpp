#include "features/accounts/views/link_row.h"

#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace hl {

LinkRow::LinkRow(const QString &prompt, const QString &link, QWidget *parent)
    : QWidget(parent), m_prompt(new QLabel(prompt, this)), m_link(new QPushButton(link, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(m_prompt);

    m_link->setObjectName(QStringLiteral("linkButton"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setIcon(glyphIcon(Glyph::ArrowForward, theme::lightBlue));
    m_link->setIconSize(QSize(14, 14));
    // The arrow after the text.
    m_link->setLayoutDirection(Qt::RightToLeft);
    m_link->setStyleSheet(QStringLiteral("QPushButton { color: #03A9F4; font-weight: 500; border: none;"
                                         " background: transparent; padding: 0px; }"));
    connect(m_link, &QPushButton::clicked, this, &LinkRow::linkActivated);
    layout->addWidget(m_link);
    layout->addStretch();
}

} // namespace hl
