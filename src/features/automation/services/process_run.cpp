/*
 * Runs a program to its end inside a coroutine and gathers its exit state and output, without
 * blocking the event loop.
 */
#include "features/automation/services/process_run.h"

#include <QCoroSignal>
#include <QProcess>

#include <memory>

namespace hl {

QStringList versionArguments()
{
    return {QStringLiteral("--version")};
}

QCoro::Task<void> untilNotRunning(QProcess *process)
{
    // The exit code and the last output are in place when the state turns to NotRunning.
    while (process->state() != QProcess::NotRunning)
        co_await qCoro(process, &QProcess::stateChanged);
}

QCoro::Task<ProcessRun> runToCompletion(QString program, QStringList arguments,
                                        QProcessEnvironment environment,
                                        std::function<void(QProcess *)> beforeStart)
{
    // The coroutine frame owns the process, which therefore outlives each suspension and goes when
    // the run is over.
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    // A program that reads its input gets end of file at once instead of waiting.
    process->setStandardInputFile(QProcess::nullDevice());
    if (beforeStart)
        beforeStart(process.get());
    process->start();
    // start() may already have failed here; the state is checked before any wait, so no signal is
    // missed.
    co_await untilNotRunning(process.get());

    ProcessRun run;
    run.started = process->error() != QProcess::FailedToStart;
    if (!run.started) {
        run.startError = process->errorString();
        co_return run;
    }
    // exitCode() is not valid after a crash; -1 keeps succeeded() false.
    run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.standardOutput = process->readAllStandardOutput();
    run.standardError = process->readAllStandardError();
    co_return run;
}

} // namespace hl
