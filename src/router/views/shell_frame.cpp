/*
 * Lays out a page area that subclasses can put chrome beside, and swaps the page inside it without
 * touching that chrome.
 */
#include "router/views/shell_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hl {

ShellFrame::ShellFrame(QWidget *parent) : QWidget(parent), m_frameLayout(new QHBoxLayout(this))
{
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    auto *pageArea = new QWidget(this);
    pageArea->setObjectName(QStringLiteral("shellPageArea"));
    m_pageLayout = new QVBoxLayout(pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the page area the spare width, while chrome added with stretch 0 keeps its
    // own.
    m_frameLayout->addWidget(pageArea, 1);
}

// Needs a different page each time, since the previous one is always scheduled for deletion.
void ShellFrame::setPage(QWidget *page)
{
    QWidget *previous = m_page;
    m_page = page;
    m_pageLayout->addWidget(page);
    if (previous) {
        previous->hide();
        m_pageLayout->removeWidget(previous);
        previous->deleteLater();
    }
}

void ShellFrame::showLocation(const QString &)
{
}

} // namespace hl

#include "moc_shell_frame.cpp"
