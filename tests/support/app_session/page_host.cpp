#include "support/app_session/page_host.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace hl::test {

PageHost::PageHost(QWidget *page)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    resize(1150, 700);
    show();
    if (!QTest::qWaitForWindowExposed(this))
        qWarning("PageHost: the window was not exposed; screenshots may come out blank");
}

QString PageHost::messageBarText() const
{
    return hl::test::messageBarText(this);
}

QString messageBarText(const QWidget *window)
{
    // A replaced bar lingers until the event loop deletes it; the newest one is the last child.
    const QList<QLabel *> texts = window->findChildren<QLabel *>(QStringLiteral("messageBarText"));
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        if ((*it)->isVisibleTo(window))
            return (*it)->text();
    }
    return {};
}

} // namespace hl::test

#include "moc_page_host.cpp"
