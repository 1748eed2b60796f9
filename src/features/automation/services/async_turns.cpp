#include "features/automation/services/async_turns.h"

#include <QMetaObject>

namespace hl {

AsyncTurns::Turn::~Turn()
{
    if (m_turns && m_alive)
        m_turns->handOn();
}

void AsyncTurns::handOn()
{
    if (m_waiting.empty()) {
        m_taken = false;
        return;
    }
    // The turn passes straight to the next waiter, which resumes from the event loop, never inside
    // the code that dropped the turn.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        &m_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace hl
