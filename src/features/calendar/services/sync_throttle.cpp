/*
 * Fires at once when no window is open; requests made during a window only set a flag, which
 * windowClosed() turns into one late signal.
 */
#include "features/calendar/services/sync_throttle.h"

namespace hl {

SyncThrottle::SyncThrottle(std::chrono::milliseconds window, QObject *parent) : QObject(parent)
{
    m_window.setSingleShot(true);
    m_window.setInterval(window);
    connect(&m_window, &QTimer::timeout, this, &SyncThrottle::windowClosed);
}

void SyncThrottle::request()
{
    if (m_window.isActive()) {
        m_pending = true;
        return;
    }
    // Started before the signal, so a request made by a handler of fired() is held back.
    m_window.start();
    Q_EMIT fired();
}

void SyncThrottle::windowClosed()
{
    if (!m_pending)
        return;
    m_pending = false;
    Q_EMIT fired();
}

} // namespace hl

#include "moc_sync_throttle.cpp"
