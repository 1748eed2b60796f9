#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace hl {

// Holds a widget that will come to draw with GL (a web view), so that its window never has to become
// a GL surface.
//
// Put straight into a window, such a widget turns that whole window into a GL surface, which Qt does
// by making the window again: the window goes black until GL has drawn all of it anew, and the process
// loads GL at that moment whatever the window shows. Here the content first stands in place, as any
// child; when it is about to get its first GL widget it moves into a native window of its own, made
// a GL surface from the start and laid over the host. The window around it stays as it was and keeps
// showing its widgets meanwhile.
//
// That window is held through a plain window of its own rather than put into the container directly.
// Qt hands the activation of a widget window whose parent is a widget window to that parent, so the
// surface would never take the keyboard: a click inside it left the keys with the outer window's
// focused widget. Under a plain window the surface is activated by a click as any window is, and a
// click back in the outer window activates that one again.
class NativeSurfaceHost : public QWidget
{
public:
    // Takes `content` (a widget without a parent) and shows it in place.
    explicit NativeSurfaceHost(QWidget *content, QWidget *parent = nullptr);
    // The content goes first, with its window.
    ~NativeSurfaceHost() override;

    QWidget *content() const { return m_content; }
    bool hasOwnWindow() const { return m_container != nullptr; }

    // Runs `addGlWidgets`, which puts the GL widgets into the content, with the content in its own
    // window: moved there first when it is not there yet.
    void withOwnWindow(const std::function<void()> &addGlWidgets);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the surface's current window into the frame.
    void embedSurfaceWindow();
    void placeSurface();
    void onFocusWindowChanged(QWindow *focusWindow);

    QWidget *m_content;
    QWidget *m_surface = nullptr;
    QPointer<QWidget> m_container;
    // The plain window that the container holds, parent of the surface's window.
    QPointer<QWindow> m_frame;
    // The surface's window that the frame holds.
    QPointer<QWindow> m_embedded;
};

} // namespace hl
