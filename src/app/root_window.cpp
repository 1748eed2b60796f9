/*
 * Holds one router view in a layout without margins and swaps it when a new router arrives. It
 * also places the window and brings it to the front.
 */
#include "app/root_window.h"

#include "router/router.h"
#include "router/views/router_view.h"

#include <QScreen>
#include <QVBoxLayout>

namespace hl {

RootWindow::RootWindow(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rootWindow"));
    setWindowTitle(QStringLiteral("Orvendal"));
    setMinimumSize(1150, 600);
    resize(minimumSize());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void RootWindow::setRouter(std::shared_ptr<Router> router)
{
    RouterView *previous = m_view;
    m_view = new RouterView(std::move(router), this);
    m_layout->addWidget(m_view);
    // Deletion is deferred so that a call made from inside one of the old view's pages can still
    // return through it.
    if (previous) {
        previous->hide();
        m_layout->removeWidget(previous);
        previous->deleteLater();
    }
}

void RootWindow::present()
{
    // The native window must exist for the frame's size to be known.
    winId();
    if (QScreen *screen = this->screen()) {
        // move() positions the frame, title bar included, so the centring uses the frame's size
        // and not the content's.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void RootWindow::bringForward()
{
    // Only the minimised flag is cleared, so a maximised window stays maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace hl

#include "moc_root_window.cpp"
