/*
 * Turns the router's current match into widgets. Each location change builds a new page or an
 * error page, then puts it either straight into this view or into a shell frame, which is kept
 * while the shell stays the same. The view's layout holds one content widget at a time, the bare
 * page or the frame.
 */
#include "router/views/router_view.h"

#include "base/log/console.h"
#include "router/router.h"
#include "router/views/route_error_page.h"
#include "router/views/shell_frame.h"

#include <QVBoxLayout>

#include <exception>

namespace hl {

RouterView::RouterView(std::shared_ptr<Router> router, QWidget *parent)
    : QWidget(parent), m_router(std::move(router)), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("routerView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_router.get(), &Router::locationChanged, this, &RouterView::showCurrentLocation);
    // The connection reports only later changes, so the location the router already has is shown
    // here.
    showCurrentLocation();
}

void RouterView::showCurrentLocation()
{
    const RouteMatch &match = m_router->match();
    QWidget *page = buildPage(match);

    if (!match.shell) {
        replaceContent(page);
        // The old frame is only scheduled for deletion, so its pointer is still set. Clearing it
        // stops a quick return to the same shell from reusing it.
        m_frame = nullptr;
        m_frameShell = nullptr;
    } else {
        // Shells are told apart by address, so two with equal contents still get separate frames.
        if (!m_frame || m_frameShell != match.shell) {
            ShellFrame *frame = match.shell->frame ? match.shell->frame() : nullptr;
            // Covers both an empty factory and one that returned null.
            if (!frame)
                frame = new ShellFrame;
            replaceContent(frame);
            m_frame = frame;
            m_frameShell = match.shell;
        }
        m_frame->setPage(page);
        m_frame->showLocation(match.location);
    }
    m_page = page;
}

QWidget *RouterView::buildPage(const RouteMatch &match) const
{
    if (!match.route)
        return new RouteErrorPage(match.location, match.error);
    if (!match.route->page)
        return new RouteErrorPage(match.location, QStringLiteral("Nothing to show here"));
    try {
        if (QWidget *page = match.route->page(match, *m_router))
            return page;
        return new RouteErrorPage(match.location, QStringLiteral("Nothing to show here"));
    } catch (const std::exception &error) {
        // A failing page must not take the window down with it.
        const QString reason = QString::fromUtf8(error.what());
        printWarning(QStringLiteral("Page of ") + match.location + QStringLiteral(" failed: ") + reason);
        return new RouteErrorPage(match.location, reason);
    }
}

void RouterView::replaceContent(QWidget *content)
{
    QWidget *previous = m_content;
    m_content = content;
    m_layout->addWidget(content);
    if (previous) {
        // Deletion waits for the event loop; hidden, the old content is not seen beside the new
        // one until then.
        previous->hide();
        m_layout->removeWidget(previous);
        previous->deleteLater();
    }
}

} // namespace hl

#include "moc_router_view.cpp"
