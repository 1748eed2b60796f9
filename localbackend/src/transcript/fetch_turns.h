#pragma once

#include <coroutine>
#include <deque>

namespace hl::localbackend {

// Turns at running a caption fetch: a few at once, the next ones waiting in line, first come first
// served, and no more than a bounded line. Event loop only.
class FetchTurns
{
public:
    FetchTurns(int atOnce, int maxWaiting);

    // Whether a caller may take a turn now or wait in line for one.
    bool canQueue() const;

    // co_await take(): resumes once the caller's turn has come; every turn taken must be given back
    // with done(). Only after canQueue().
    struct Taking
    {
        FetchTurns &turns;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    Taking take() { return Taking{*this}; }
    void done();

private:
    int m_atOnce;
    int m_maxWaiting;
    int m_running = 0;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace hl::localbackend
