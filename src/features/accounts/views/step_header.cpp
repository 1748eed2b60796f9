/*
 * Lays out a back arrow and a title in one row and reports a click on the arrow as a signal. It
 * changes no page itself: the page that owns the row connects to the signal and decides where back
 * leads.
 */
#include "features/accounts/views/step_header.h"

#include "features/accounts/views/page_title.h"
#include "ui/enter_activates.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hl {

StepHeader::StepHeader(const QString &title, QWidget *parent) : QWidget(parent), m_back(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(glyphIcon(Glyph::ArrowBack, theme::text));
    m_back->setIconSize(QSize(22, 22));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(QStringLiteral("Back"));
    // Reached by Tab but not focused by a click, so the mouse does not take the focus from a text
    // field.
    m_back->setFocusPolicy(Qt::TabFocus);
    // The idle border is transparent, not absent, so the focus colour appears without resizing the
    // button.
    m_back->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 1px solid transparent;"
                       " border-radius: 4px; }"
                       "QToolButton:focus { border-color: %1; }")
            .arg(theme::focus.name()));
    enterActivates(m_back);
    layout->addWidget(m_back);
    layout->addWidget(makePageTitle(title, this), 1);
    connect(m_back, &QToolButton::clicked, this, &StepHeader::backRequested);
}

} // namespace hl

#include "moc_step_header.cpp"
