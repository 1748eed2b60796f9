#pragma once

#include "base/net/line_splitter.h"
#include "features/automation/models/python_session_limits.h"
#include "features/automation/services/async_turns.h"
#include "features/automation/services/python_session_wake.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

namespace hl {

class VirtualEnvironment;
class VirtualEnvironmentManager;

// The outcome of one request: what the code printed, or the error it raised ("Error: ...").
struct PythonResult
{
    QString output;
    QString error;
};

// Whose session it is: the scenario page's global one or the cell editor's. Only the texts differ.
enum class PythonSessionKind { Global, Editor };

// A long-lived python3 child that keeps its globals from one request to the next, started from the
// shared environment and spoken to one line per message (python_scripts.h). Requests run one at a
// time in the order they were made. A child that dies fails the request in flight at once; the session
// becomes inactive and the next request starts a new child. A request that runs past its limit fails,
// but its child goes on with it: later requests wait until it is done (their limits count from then),
// and a restart or close ends it.
class PythonSession : public QObject
{
    Q_OBJECT
public:
    PythonSession(VirtualEnvironmentManager &manager, PythonSessionKind kind, PythonSessionLimits limits = {},
                  QObject *parent = nullptr);
    ~PythonSession() override;

    bool isActive() const { return m_active; }
    // The child's process id while there is one, else 0.
    qint64 processId() const;

    // Starts a child unless the session is active. Never throws: a failure is logged and leaves the
    // session inactive.
    QCoro::Task<void> start();
    // Runs `code` once every earlier request has finished, starting a child first when the session is
    // inactive. Throws AppException when no child starts, the child dies or the limit passes.
    QCoro::Task<PythonResult> execute(QString code);
    // Replaces the child with a new one: every variable is gone. Throws AppException when the new child
    // does not start; the session is then inactive.
    QCoro::Task<void> restart();
    // Fails a request in flight, kills the child and waits until it has ended.
    QCoro::Task<void> close();

Q_SIGNALS:
    void activeChanged(bool active);

private:
    struct Request
    {
        QString id;
        QString output;
        QString error;
        bool started = false;
        bool settled = false;
        std::optional<QString> failure;
        // Past its limit: its caller was told, the child still runs it and it holds the turn.
        bool timedOut = false;
        std::optional<AsyncTurns::Turn> heldTurn;
    };

    QString text(const char *global, const char *editor) const;
    QCoro::Task<void> startChild();
    void readStandardOutput(QProcess *process);
    void readStandardError(QProcess *process);
    void handleLine(const QString &line);
    void childEnded(QProcess *process);
    void settleRequest(const QString &failure);
    // Kills the child and forgets it; the caller awaits its end and deletes it.
    QPointer<QProcess> detachChild();
    // Kills the child and forgets it; it deletes itself once it has ended.
    void discardChild();
    void setActive(bool active);

    VirtualEnvironmentManager &m_manager;
    PythonSessionKind m_kind;
    PythonSessionLimits m_limits;
    AsyncTurns m_turns;
    // Owned: handed to the event loop when the session goes (see python_session_wake.h).
    PythonSessionWake *m_wake;
    std::shared_ptr<VirtualEnvironment> m_environment;
    QPointer<QProcess> m_process;
    LineSplitter m_stdoutLines;
    LineSplitter m_stderrLines;
    QStringList m_recentErrors;
    bool m_active = false;
    bool m_starting = false;
    bool m_readySeen = false;
    QString m_startFailure;
    std::optional<Request> m_request;
    quint64 m_lastRequestId = 0;
};

} // namespace hl
