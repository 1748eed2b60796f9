#pragma once

#include "base/log/console.h"

#include <QCoroTask>
#include <QString>

#include <type_traits>

namespace hl {

// Runs `task` without anyone awaiting it: work started "in the background". A failure does not escape;
// the log gets `failureLine` followed by the error text, as a warning of `area`.
void spawn(const QLoggingCategory &area, QCoro::Task<void> task, QString failureLine);

// The same in the caller's logging area, e.g.
//     hl::spawn(saveDraft(), QStringLiteral("Error saving note on route exit: "));
// The task keeps running after the caller returns, so it must own (or check) everything it touches.
static inline void spawn(QCoro::Task<void> task, QString failureLine)
{
    spawn(logArea(), std::move(task), std::move(failureLine));
}

namespace detail {

template<typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    co_await task;
}

} // namespace detail

// The same for a task with a result, which is dropped.
template<typename T>
requires(!std::is_void_v<T>) static void spawn(QCoro::Task<T> task, QString failureLine)
{
    spawn(logArea(), detail::discardResult(std::move(task)), std::move(failureLine));
}

// How many tasks started with spawn() have not ended yet. Whoever tears down what such tasks use (a
// test harness between its test functions) lets them end first.
int runningSpawnedTasks();

} // namespace hl
