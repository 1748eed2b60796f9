#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace hl {

// Runs `work` on a worker of the global thread pool and resumes the awaiting coroutine on its own
// thread with the result; what `work` throws is rethrown there. For blocking work (file reads and
// writes, parsing a large body) that would otherwise stall the event loop. `work` must own what it
// touches: it may still run after the awaiting side has gone.
template<typename Work, typename Result = std::invoke_result_t<Work>>
QCoro::Task<Result> runOffThread(Work work)
{
    // QFuture would wrap an exception not derived from QException, so it is carried by hand.
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr failure;
    };
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome out;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                out.value.emplace(true);
            } else {
                out.value.emplace(work());
            }
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    });
    Outcome outcome = co_await running;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

} // namespace hl
