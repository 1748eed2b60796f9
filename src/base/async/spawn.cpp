#include "base/async/spawn.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

namespace hl {

namespace {

int running = 0;

// Counts a task from its start to its end, however it ends.
struct RunningTask
{
    RunningTask() { ++running; }
    ~RunningTask() { --running; }
    RunningTask(const RunningTask &) = delete;
    RunningTask &operator=(const RunningTask &) = delete;
};

// `area` outlives the task: each is a static of its library.
QCoro::Task<void> runReportingFailure(const QLoggingCategory &area, QCoro::Task<void> task,
                                      QString failureLine)
{
    const RunningTask counted;
    try {
        co_await task;
    } catch (...) {
        printWarning(area, failureLine + errorText(std::current_exception()));
    }
}

} // namespace

void spawn(const QLoggingCategory &area, QCoro::Task<void> task, QString failureLine)
{
    // Dropping the returned task detaches it: QCoro frees the frame when the coroutine ends.
    runReportingFailure(area, std::move(task), std::move(failureLine));
}

int runningSpawnedTasks()
{
    return running;
}

} // namespace hl
