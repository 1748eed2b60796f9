#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace hl {

// Lets a burst of requests through as at most two: the first at once, which opens a window, and, when
// more came while the window was open, one more as it closes. That one opens no window of its own.
class SyncThrottle : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultWindow{2000};

    explicit SyncThrottle(std::chrono::milliseconds window = defaultWindow, QObject *parent = nullptr);

    void request();
    bool isWindowOpen() const { return m_window.isActive(); }
    bool hasPending() const { return m_pending; }

Q_SIGNALS:
    void fired();

private:
    void windowClosed();

    QTimer m_window;
    bool m_pending = false;
};

} // namespace hl
