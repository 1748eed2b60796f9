#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>
#include <utility>

namespace hl {

// Lets coroutines take turns, first come first served: `auto turn = co_await turns.take();` waits
// until every earlier taker has dropped its turn. Waiters resume from the event loop. Destroyed with
// coroutines still waiting, it resumes them once it is gone and their take() throws AppException:
// a turn will not come, and they must not touch their owner.
class AsyncTurns
{
public:
    class Turn
    {
    public:
        explicit Turn(AsyncTurns *turns) : m_turns(turns), m_alive(&turns->m_context) {}
        Turn(Turn &&other) noexcept : m_turns(std::exchange(other.m_turns, nullptr)), m_alive(other.m_alive)
        {
        }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn &operator=(Turn &&) = delete;
        ~Turn();

    private:
        AsyncTurns *m_turns;
        // A turn may outlive its owner (a coroutine unwinding after the owner was destroyed).
        QPointer<QObject> m_alive;
    };

    AsyncTurns() = default;
    ~AsyncTurns();
    AsyncTurns(const AsyncTurns &) = delete;
    AsyncTurns &operator=(const AsyncTurns &) = delete;

    auto take()
    {
        struct Awaiter
        {
            AsyncTurns &turns;
            bool closed = false;

            bool await_ready() noexcept
            {
                if (turns.m_taken)
                    return false;
                turns.m_taken = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter)
            {
                turns.m_waiting.push_back({waiter, &closed});
            }
            Turn await_resume()
            {
                if (closed)
                    throwClosed();
                return Turn(&turns);
            }
        };
        return Awaiter{*this};
    }

    bool isTaken() const { return m_taken; }

private:
    struct Waiter
    {
        std::coroutine_handle<> handle;
        bool *closed; // in the waiter's suspended frame
    };

    void handOn();
    [[noreturn]] static void throwClosed();

    QObject m_context;
    std::deque<Waiter> m_waiting;
    bool m_taken = false;
};

} // namespace hl
