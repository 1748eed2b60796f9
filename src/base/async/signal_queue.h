#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <deque>
#include <optional>
#include <utility>

namespace hl {

// Collects the emissions of one signal until its sender (or a chosen lifetime object) is destroyed, and
// lets one coroutine await them in order. Destroying the queue while a coroutine waits on it is safe:
// its connections and any pending wake-up die with it.
template<typename T>
class SignalQueue
{
public:
    SignalQueue() = default;
    SignalQueue(const SignalQueue &) = delete;
    SignalQueue &operator=(const SignalQueue &) = delete;

    // Starts recording `signal` of `sender`; the queue ends when `sender` or `until` (if given) is destroyed.
    template<typename Sender, typename Signal>
    void listen(Sender *sender, Signal signal, QObject *until)
    {
        QObject::connect(sender, signal, &m_context,
                         [this](const auto &...arguments) { push(arguments...); });
        QObject::connect(sender, &QObject::destroyed, &m_context, [this] { end(); });
        if (until)
            QObject::connect(until, &QObject::destroyed, &m_context, [this] { end(); });
    }

    // Awaitable giving the next recorded value, or nothing once the queue has ended and is empty.
    auto next()
    {
        struct Awaiter
        {
            SignalQueue &queue;

            bool await_ready() const noexcept { return queue.isReady(); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { queue.m_waiter = waiter; }
            std::optional<T> await_resume() { return queue.take(); }
        };
        return Awaiter{*this};
    }

private:
    bool isReady() const { return !m_values.empty() || m_ended; }

    std::optional<T> take()
    {
        m_waiter = {};
        if (m_values.empty())
            return std::nullopt;
        T value = std::move(m_values.front());
        m_values.pop_front();
        return value;
    }

    // Builds the value in its place in the queue (a signal without arguments gives T{}): a value moved
    // in from a temporary would have GCC take a variant's empty state for an uninitialised string.
    template<typename... Arguments>
    void push(const Arguments &...arguments)
    {
        m_values.emplace_back(arguments...);
        wake();
    }

    void end()
    {
        m_ended = true;
        wake();
    }

    // The waiter resumes from the event loop, never inside the emitter's call: the consumer may well
    // destroy the sender.
    void wake()
    {
        if (!m_waiter || m_wakePending)
            return;
        m_wakePending = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_wakePending = false;
                if (m_waiter && isReady())
                    std::exchange(m_waiter, {}).resume();
            },
            Qt::QueuedConnection);
    }

    QObject m_context;
    std::deque<T> m_values;
    std::coroutine_handle<> m_waiter;
    bool m_ended = false;
    bool m_wakePending = false;
};

} // namespace hl
