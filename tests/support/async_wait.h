#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace hl::test {

// Runs the event loop (deferred deletions included) until `condition` holds or `timeoutMs` has passed;
// true when it holds. Unlike QTest::qWaitFor it sleeps only until the next event, not 10 ms a pass.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

namespace detail {

template<typename T>
struct WaitState
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
};

template<>
struct WaitState<void>
{
    std::exception_ptr error;
    bool done = false;
};

// The state is shared, so a task that outlives a timed-out wait still writes somewhere valid.
template<typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->result.emplace(co_await task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}

// Runs the event loop (deferred deletions included) until `done` or the time limit; on timeout records a
// test failure and throws, which ends the test function.
void spinUntilDone(const bool &done, int timeoutMs);

} // namespace detail

// Runs the event loop until `task` finishes and returns its result, or rethrows its failure:
//     QCOMPARE(hl::test::waitFor(repository.count()), 3);
//     QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(repository.fail()));
template<typename T>
T waitFor(QCoro::Task<T> &&task, int timeoutMs = 10000)
{
    auto state = std::make_shared<detail::WaitState<T>>();
    detail::collect(std::move(task), state);
    detail::spinUntilDone(state->done, timeoutMs);
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace hl::test
