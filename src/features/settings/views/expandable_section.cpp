/*
 * Stacks a clickable title row over a content widget supplied by the caller and flips that content
 * between shown and hidden on each click. The open state lives only in the content's own hidden
 * flag, which setExpanded() writes and isExpanded() reads back.
 */
#include "features/settings/views/expandable_section.h"

#include "features/settings/views/settings_row.h"

#include <QVBoxLayout>

namespace hl {

ExpandableSection::ExpandableSection(const QString &icon, const QString &title, QWidget *content,
                                     QWidget *parent)
    : QWidget(parent)
    , m_title(new SettingsRow(icon, title, SettingsRow::Trailing::Expand, this))
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addWidget(m_content);
    m_content->setContentsMargins(56, 4, 16, 16);
    m_content->hide();
    connect(m_title, &SettingsRow::clicked, this, [this] { setExpanded(!isExpanded()); });
}

bool ExpandableSection::isExpanded() const
{
    // isVisible() would not do here: it is also false while an ancestor is not shown, so an open
    // section would read as closed.
    return !m_content->isHidden();
}

void ExpandableSection::setExpanded(bool expanded)
{
    m_content->setVisible(expanded);
    m_title->setExpanded(expanded);
}

} // namespace hl

#include "moc_expandable_section.cpp"
