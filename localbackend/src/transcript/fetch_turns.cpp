#include "transcript/fetch_turns.h"

#include <QTimer>

namespace hl::localbackend {

FetchTurns::FetchTurns(int atOnce, int maxWaiting) : m_atOnce(atOnce), m_maxWaiting(maxWaiting)
{
}

bool FetchTurns::canQueue() const
{
    return m_running < m_atOnce || int(m_waiting.size()) < m_maxWaiting;
}

bool FetchTurns::Taking::await_ready() const noexcept
{
    if (turns.m_running >= turns.m_atOnce || !turns.m_waiting.empty())
        return false;
    ++turns.m_running;
    return true;
}

void FetchTurns::Taking::await_suspend(std::coroutine_handle<> waiter)
{
    turns.m_waiting.push_back(waiter);
}

void FetchTurns::done()
{
    if (m_waiting.empty()) {
        --m_running;
        return;
    }
    // The turn passes to the first in line, which goes on from the event loop, not inside the caller.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QTimer::singleShot(0, [next] { next.resume(); });
}

} // namespace hl::localbackend
