#include "features/automation/services/async_turns.h"

#include "base/error/app_exception.h"

#include <QMetaObject>
#include <QTimer>

namespace hl {

AsyncTurns::Turn::~Turn()
{
    if (m_turns && m_alive)
        m_turns->handOn();
}

AsyncTurns::~AsyncTurns()
{
    for (const Waiter &waiter : m_waiting) {
        *waiter.closed = true;
        // Not tied to this object: the waiter resumes after its owner is gone.
        QTimer::singleShot(0, [handle = waiter.handle] { handle.resume(); });
    }
}

void AsyncTurns::throwClosed()
{
    throw AppException(QStringLiteral("closed while waiting for its turn"));
}

void AsyncTurns::handOn()
{
    if (m_waiting.empty()) {
        m_taken = false;
        return;
    }
    // The turn passes straight to the next waiter, which resumes from the event loop, never inside
    // the code that dropped the turn.
    const std::coroutine_handle<> next = m_waiting.front().handle;
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        &m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace hl
