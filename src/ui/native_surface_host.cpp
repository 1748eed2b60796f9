#include "ui/native_surface_host.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace hl {

NativeSurfaceHost::NativeSurfaceHost(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

NativeSurfaceHost::~NativeSurfaceHost()
{
    // The container deletes the window it holds; the surface takes its window down itself first, or
    // the widget would be left holding a window that is gone. Unwatched first: its window going is no
    // new window to put in place.
    if (m_surface)
        m_surface->removeEventFilter(this);
    delete m_surface;
}

void NativeSurfaceHost::withOwnWindow(const std::function<void()> &addGlWidgets)
{
    if (m_container) {
        addGlWidgets();
        return;
    }
    // A window of its own, without a parent widget: one would place it as a dialog over its parent.
    m_surface = new QWidget;
    auto *surfaceLayout = new QVBoxLayout(m_surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(m_content);
    m_content->show();
    addGlWidgets();
    // Made only now, with what is inside already: a GL widget there makes it a GL surface from the
    // start. One that comes later (a web page's) makes Qt build the window anew; see eventFilter.
    m_surface->winId();
    embedSurfaceWindow();
    m_surface->installEventFilter(this);
}

void NativeSurfaceHost::embedSurfaceWindow()
{
    QWidget *previous = m_container;
    m_embedded = m_surface->windowHandle();
    m_container = QWidget::createWindowContainer(m_embedded, this);
    m_container->installEventFilter(this);
    if (!previous) {
        layout()->addWidget(m_container);
        return;
    }
    // Its window is gone already; unwatched first, so that its going hides nothing.
    previous->removeEventFilter(this);
    delete layout()->replaceWidget(previous, m_container);
    delete previous;
}

bool NativeSurfaceHost::eventFilter(QObject *watched, QEvent *event)
{
    // A web page's GL widget can turn up after the window was made (a page makes it when it starts
    // drawing), and Qt then makes the surface's window again as a GL surface: a new window, at the top
    // of the screen and outside the app's window, which has to be put back in its place.
    if (watched == m_surface && event->type() == QEvent::WinIdChange && m_surface->windowHandle() &&
        m_surface->windowHandle() != m_embedded)
        embedSurfaceWindow();
    // The container moves, sizes and shows the window, but the surface, a widget of a window of its
    // own, keeps its own geometry and visibility and would put them back: give it the same.
    if (watched == m_container) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            placeSurface();
            break;
        case QEvent::Show:
            m_surface->show();
            placeSurface();
            break;
        case QEvent::Hide:
            m_surface->hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NativeSurfaceHost::placeSurface()
{
    const QWidget *nativeParent = m_container->nativeParentWidget();
    const QPoint origin = nativeParent ? m_container->mapTo(nativeParent, QPoint(0, 0)) : QPoint(0, 0);
    m_surface->setGeometry(QRect(origin, m_container->size()));
}

} // namespace hl
