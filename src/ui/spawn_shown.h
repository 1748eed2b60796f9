#pragma once

#include "base/log/console.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

class QWidget;

namespace hl {

// What a page's bar says when work it started failed and the page had no words of its own for it.
extern const QString genericFailureText;

// What the bar says for a task's failure: `shownText` ("what did not happen. What to do."), with why
// between the two when the user can act on it: a server that cannot be reached, or one that refused
// (then without the advice to try again).
QString failureShownText(const QString &shownText, const std::exception_ptr &failure);

// Runs `task` without anyone awaiting it, for work a widget started. A failure does not escape: the log
// gets `failureLine` followed by the error, as a warning of `area`, and the user reads, as a failure
// in the message bar of the widget's window (as long as the widget is still there), the notice the
// failure came with (a NoticedFailure: the task's own words) or else `shownText`, in the product's
// words; the error's detail stays in the log. A task that told the user itself and ends without a
// failure shows nothing more. This is the one way a view starts a task.
void spawn(const QLoggingCategory &area, QWidget *shownIn, QCoro::Task<void> task, QString failureLine,
           QString shownText);

// The same in the caller's logging area, e.g.
//     hl::spawn(this, addPost(), QStringLiteral("Error adding board: "),
//               QStringLiteral("글을 올리지 못했습니다."));
static inline void spawn(QWidget *shownIn, QCoro::Task<void> task, QString failureLine, QString shownText)
{
    spawn(logArea(), shownIn, std::move(task), std::move(failureLine), std::move(shownText));
}

// The same where the bar says genericFailureText: for work whose failure the task shows itself, in
// words of its own, or that has nothing more to say than that it failed, e.g.
//     hl::spawn(this, load(), QStringLiteral("Error loading posts: "));
static inline void spawn(QWidget *shownIn, QCoro::Task<void> task, QString failureLine)
{
    spawn(logArea(), shownIn, std::move(task), std::move(failureLine), genericFailureText);
}

namespace detail {

template<typename T>
QCoro::Task<void> discardShownResult(QCoro::Task<T> task)
{
    co_await task;
}

} // namespace detail

// The same for a task with a result, which is dropped.
template<typename T>
requires(!std::is_void_v<T>) static void spawn(QWidget *shownIn, QCoro::Task<T> task, QString failureLine,
                                               QString shownText)
{
    spawn(shownIn, detail::discardShownResult(std::move(task)), std::move(failureLine), std::move(shownText));
}

template<typename T>
requires(!std::is_void_v<T>) static void spawn(QWidget *shownIn, QCoro::Task<T> task, QString failureLine)
{
    spawn(shownIn, detail::discardShownResult(std::move(task)), std::move(failureLine));
}

} // namespace hl
