#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace hl {

// Runs `work` on a worker of `pool` (the global thread pool unless given) and resumes the awaiting coroutine
// on its own thread with the result; what `work` throws is rethrown there. For blocking work (file reads and
// writes, parsing a large body) that would otherwise stall the event loop. `work` must own what it
// touches: it may still run after the awaiting side has gone.
template<typename Work, typename Result = std::invoke_result_t<Work>>
QCoro::Task<Result> runOffThread(Work work, QThreadPool *pool = QThreadPool::globalInstance())
{
    // QFuture would wrap an exception not derived from QException, so it is carried by hand.
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr failure;
    };
    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QFuture<Outcome> running = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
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

// Work run one piece at a time, in the order it was given, on a worker of its own: for disk work
// whose order matters (a later copy of a file never overwritten by an earlier one). The work starts
// when it is given, not when its task is awaited.
class OrderedWork
{
public:
    OrderedWork() { m_pool.setMaxThreadCount(1); }
    // Waits for the work already given: what was asked for is done before its owner goes.
    ~OrderedWork() { m_pool.waitForDone(); }

    OrderedWork(const OrderedWork &) = delete;
    OrderedWork &operator=(const OrderedWork &) = delete;

    // Runs `work` after everything given before; the task resumes the awaiting side with its result,
    // or rethrows what it threw.
    template<typename Work, typename Result = std::invoke_result_t<Work>>
    QCoro::Task<Result> run(Work work)
    {
        return runOffThread(std::move(work), &m_pool);
    }

    // The same for work whose end nobody awaits.
    void post(std::function<void()> work) { m_pool.start(std::move(work)); }

    // Blocks until all work given so far is done: for the rare moment a reader must see it.
    void waitForDone() { m_pool.waitForDone(); }

private:
    QThreadPool m_pool;
};

} // namespace hl
