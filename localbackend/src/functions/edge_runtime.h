#pragma once

#include <QFuture>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <QCoroTask>

#include <memory>

class QProcess;

namespace hl::localbackend {

// Why the runtime could not serve; answered as 503.
struct EdgeRuntimeError
{
    QString message;
};

// The Deno child that serves the project's edge functions (`supabase/functions`) on a loopback
// port, the same files a hosted project deploys. One long-lived child serves every function:
// starting one per request would cost each request the runtime's start-up. It is started when a
// function is first called, and again when it has ended or the environment it must run with has
// changed (a key was set: hosted functions too restart when their secrets change).
class EdgeRuntime : public QObject
{
    Q_OBJECT

public:
    struct Paths
    {
        QString deno;         // the Deno binary
        QString script;       // serve_functions.ts
        QString functionsDir; // supabase/functions
        QString cacheDir;     // Deno's module cache
    };

    explicit EdgeRuntime(Paths paths);
    ~EdgeRuntime() override;

    // The port of a child running with `environment`, started first if need be. Runs on the event
    // loop and never blocks it. Throws EdgeRuntimeError.
    QCoro::Task<quint16> port(QProcessEnvironment environment);

private:
    QCoro::Task<void> start(QProcessEnvironment environment);
    void stop();
    void forwardOutput();

    Paths m_paths;
    std::unique_ptr<QProcess> m_child;
    QProcessEnvironment m_environment;
    quint16 m_port = 0;
    // Runs while a child is being started; callers that came meanwhile wait for it, then look again.
    QFuture<void> m_starting;
};

} // namespace hl::localbackend
