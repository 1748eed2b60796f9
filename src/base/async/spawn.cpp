#include "base/async/spawn.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

namespace hl {

namespace {

// `area` outlives the task: each is a static of its library.
QCoro::Task<void> runReportingFailure(const QLoggingCategory &area, QCoro::Task<void> task,
                                      QString failureLine)
{
    try {
        co_await task;
    } catch (...) {
        printLine(area, failureLine + errorText(std::current_exception()));
    }
}

} // namespace

void spawn(const QLoggingCategory &area, QCoro::Task<void> task, QString failureLine)
{
    // Dropping the returned task detaches it: QCoro frees the frame when the coroutine ends.
    runReportingFailure(area, std::move(task), std::move(failureLine));
}

} // namespace hl
