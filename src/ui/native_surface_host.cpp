#include "ui/native_surface_host.h"

#include <QApplication>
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
    // The container deletes the frame and the windows inside it; the surface takes its window down
    // itself first, or the widget would be left holding a window that is gone. Unwatched first: its window
    // going is no new window to put in place.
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
    m_frame = new QWindow;
    embedSurfaceWindow();
    m_container = QWidget::createWindowContainer(m_frame, this);
    m_container->installEventFilter(this);
    layout()->addWidget(m_container);
    m_surface->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &NativeSurfaceHost::onFocusWindowChanged);
}

void NativeSurfaceHost::embedSurfaceWindow()
{
    m_embedded = m_surface->windowHandle();
    m_embedded->setParent(m_frame);
    if (m_container && m_container->isVisible()) {
        placeSurface();
        m_surface->show();
    }
}

void NativeSurfaceHost::onFocusWindowChanged(QWindow *focusWindow)
{
    // The frame shows nothing of its own: what it is given goes on to the surface.
    if (focusWindow && focusWindow == m_frame && m_embedded) {
        m_embedded->requestActivate();
        return;
    }
    // The keys now go to the surface; a caret left blinking in the outer window would say otherwise.
    if (focusWindow && focusWindow == m_embedded) {
        QWidget *outerFocus = QApplication::focusWidget();
        if (outerFocus && outerFocus->window() != m_surface)
            outerFocus->clearFocus();
    }
}

bool NativeSurfaceHost::eventFilter(QObject *watched, QEvent *event)
{
    // A web page's GL widget can turn up after the window was made (a page makes it when it starts
    // drawing), and Qt then makes the surface's window again as a GL surface: a new window, at the top
    // of the screen and outside the app's window, which has to be put back into the frame.
    if (watched == m_surface && event->type() == QEvent::WinIdChange && m_surface->windowHandle() &&
        m_surface->windowHandle() != m_embedded)
        embedSurfaceWindow();
    // The container moves, sizes and shows the frame, but the surface, a widget of a window of its
    // own, keeps its own geometry and visibility and would put them back: give it the frame's.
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
    // The container places the frame; the surface fills it.
    m_surface->setGeometry(QRect(QPoint(0, 0), m_container->size()));
}

} // namespace hl
