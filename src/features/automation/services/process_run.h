#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace hl {

// What a program run to its end left behind.
struct ProcessRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // Why it could not start, when it could not.
    QString startError;

    bool succeeded() const { return started && exitCode == 0; }
};

// Runs `program` directly (never through a shell, each argument as it is) with no input until it
// ends. `beforeStart`, when given, sees the process first (to track children of an environment).
QCoro::Task<ProcessRun> runToCompletion(QString program, QStringList arguments,
                                        QProcessEnvironment environment,
                                        std::function<void(QProcess *)> beforeStart = {});

// The one argument that asks an interpreter for its version.
QStringList versionArguments();

// Resumes once `process` is not running: ended, crashed or failed to start.
QCoro::Task<void> untilNotRunning(QProcess *process);

} // namespace hl
