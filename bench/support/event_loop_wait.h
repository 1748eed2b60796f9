#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace hl::bench {

// Waiting for a task as the application does: in a blocking event loop. The tests' waitFor naps
// 10 ms between passes of the loop, which throttles exchanges of many small steps (a large upload
// goes out 16 KB per pass) and would be measured instead of the work.
namespace detail {

template<typename T>
struct LoopWaitState
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

template<typename T>
QCoro::Task<void> collectInLoop(QCoro::Task<T> task, std::shared_ptr<LoopWaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->result.emplace(true);
        } else {
            state->result.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

// Runs an event loop until `task` finishes; gives its result or rethrows its failure. Throws
// std::runtime_error when the limit passes first.
template<typename T>
T finishInEventLoop(QCoro::Task<T> &&task, int limitMs)
{
    auto state = std::make_shared<detail::LoopWaitState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    detail::collectInLoop(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("the task did not finish within the limit");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace hl::bench
