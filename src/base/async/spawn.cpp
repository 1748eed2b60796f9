#include "base/async/spawn.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

namespace hl {

namespace {

QCoro::Task<void> runReportingFailure(QCoro::Task<void> task, QString failureLine)
{
    try {
        co_await task;
    } catch (...) {
        printLine(failureLine + errorText(std::current_exception()));
    }
}

} // namespace

void spawn(QCoro::Task<void> task, QString failureLine)
{
    // Dropping the returned task detaches it: QCoro frees the frame when the coroutine ends.
    runReportingFailure(std::move(task), std::move(failureLine));
}

} // namespace hl
