#pragma once

#include "base/async/signal_queue.h"

#include <QCoroAsyncGenerator>
#include <QObject>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace hl {

namespace detail {

// What one emission of a signal carries: its one argument, or std::monostate for a signal without any.
template<typename Signal>
struct SignalValue;

template<typename Sender>
struct SignalValue<void (Sender::*)()>
{
    using type = std::monostate;
};

template<typename Sender, typename Argument>
struct SignalValue<void (Sender::*)(Argument)>
{
    using type = std::remove_cvref_t<Argument>;
};

template<typename T>
QCoro::AsyncGenerator<T> drainSignalQueue(std::unique_ptr<SignalQueue<T>> queue)
{
    for (;;) {
        std::optional<T> value = co_await queue->next();
        if (!value)
            co_return;
        co_yield std::move(*value);
    }
}

} // namespace detail

// A stream of the emissions of `signal` (no argument or one), in order. Recording starts at this call, so
// nothing emitted before the first value is awaited gets lost. The stream ends when `sender` or `until`
// is destroyed; a stream provider passes `ref.lifetime()` as `until` (or parents the sender to it) so
// that the stream ends as soon as the provider is invalidated or released.
template<typename Sender, typename Signal>
auto signalStream(Sender *sender, Signal signal, QObject *until = nullptr)
{
    using Value = typename detail::SignalValue<Signal>::type;
    auto queue = std::make_unique<SignalQueue<Value>>();
    queue->listen(sender, signal, until);
    return detail::drainSignalQueue(std::move(queue));
}

} // namespace hl
