#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

namespace hl {

// The secondary window of one window id: an empty top-level window that is placed and shown first,
// and given its content once the launch arguments have been read.
class WindowController
{
public:
    explicit WindowController(qint64 windowId);
    ~WindowController();

    WindowController(const WindowController &) = delete;
    WindowController &operator=(const WindowController &) = delete;

    qint64 windowId() const { return m_windowId; }
    QWidget *window() const { return m_window.get(); }

    // In logical pixels.
    void setFrame(const QRect &frame);
    void show();
    // Takes ownership of the content; it fills the window.
    void setContent(QWidget *content);

private:
    qint64 m_windowId;
    std::unique_ptr<QWidget> m_window;
};

} // namespace hl
