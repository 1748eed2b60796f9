/*
 * Keeps a set of busy keys that acquire() joins and release() leaves, waking the waiters.
 */
#include "features/canvas/view_models/canvas_save_queue.h"

#include <QCoroSignal>

namespace hl {

QCoro::Task<void> CanvasSaveQueue::acquire(QString key)
{
    // Rechecked in a loop: the signal fires for any key, and another waiter may have taken this
    // one first.
    while (m_busy.contains(key))
        co_await qCoro(this, &CanvasSaveQueue::released);
    m_busy.insert(key);
}

void CanvasSaveQueue::release(const QString &key)
{
    m_busy.remove(key);
    Q_EMIT released(key);
}

} // namespace hl

#include "moc_canvas_save_queue.cpp"
