#include "features/automation/services/python_session.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/automation/services/process_run.h"
#include "features/automation/services/python_scripts.h"
#include "features/automation/services/virtual_environment.h"
#include "features/automation/services/virtual_environment_manager.h"

#include <QCoroSignal>
#include <QProcess>
#include <QStringDecoder>

namespace hl {

namespace {

// A printed output arrives as one Base64 line; beyond this the line is dropped, not buffered.
constexpr qsizetype maxLineBytes = 256 * 1024 * 1024;
// Standard-error lines kept to explain a child's end.
constexpr qsizetype keptErrorLines = 5;

// Strict UTF-8: a malformed line is an error, never patched with replacement characters.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A payload as the child sends it: Base64 of UTF-8; anything else is kept as it came.
QString decodePayload(const QString &payload)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return payload;
    return strictUtf8(*decoded).value_or(payload);
}

} // namespace

PythonSession::PythonSession(VirtualEnvironmentManager &manager, PythonSessionKind kind,
                             PythonSessionLimits limits, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_kind(kind)
    , m_limits(limits)
    , m_wake(new PythonSessionWake)
    , m_stdoutLines(maxLineBytes)
    , m_stderrLines(maxLineBytes)
{
}

PythonSession::~PythonSession()
{
    // A start or a request still waiting resumes from the event loop, once this is gone. The wake
    // goes after the resumptions its signals queue, not by deleteLater, which a loop may run first.
    QMetaObject::invokeMethod(
        m_wake,
        [wake = m_wake] {
            Q_EMIT wake->startSettled();
            Q_EMIT wake->requestSettled();
            QMetaObject::invokeMethod(wake, [wake] { delete wake; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    if (!m_process)
        return;
    // Nothing of the child may call back into a half-destroyed session. It is killed and its QProcess
    // goes once it has ended: destroying a running QProcess would block on it.
    QProcess *process = m_process;
    process->disconnect(this);
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
    process->kill();
}

qint64 PythonSession::processId() const
{
    return m_process ? m_process->processId() : 0;
}

QString PythonSession::text(const char *global, const char *editor) const
{
    return QString::fromUtf8(m_kind == PythonSessionKind::Global ? global : editor);
}

QCoro::Task<void> PythonSession::start()
{
    try {
        const AsyncTurns::Turn turn = co_await m_turns.take();
        if (!m_active)
            co_await startChild();
    } catch (const AppException &) {
        // Logged where it failed; the session stays inactive (or is gone).
    }
}

QCoro::Task<void> PythonSession::startChild()
{
    const QPointer<PythonSession> self(this);
    QString failure;
    std::shared_ptr<VirtualEnvironment> environment;
    try {
        environment = co_await m_manager.getVirtualEnvironment();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The environment outlives sessions: this one may have been destroyed while it was prepared.
    if (!self)
        throw AppException(QStringLiteral("the Python session was closed"));
    m_environment = environment;
    if (failure.isEmpty()) {
        auto *process = new QProcess(this);
        process->setProgram(m_environment->getPythonExecutablePath());
        process->setArguments({QStringLiteral("-u"), QStringLiteral("-c"), pythonBootstrapScript()});
        process->setProcessEnvironment(m_environment->getEnvironment());
        m_environment->adopt(process);
        connect(process, &QProcess::readyReadStandardOutput, this,
                [this, process] { readStandardOutput(process); });
        connect(process, &QProcess::readyReadStandardError, this,
                [this, process] { readStandardError(process); });
        connect(process, &QProcess::stateChanged, this, [this, process](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                childEnded(process);
        });
        m_process = process;
        m_stdoutLines.clear();
        m_stderrLines.clear();
        m_recentErrors.clear();
        m_starting = true;
        m_readySeen = false;
        m_startFailure.clear();
        process->start();
        if (m_starting && !m_readySeen && m_startFailure.isEmpty())
            co_await qCoro(m_wake, &PythonSessionWake::startSettled, m_limits.ready);
        if (!self)
            throw AppException(QStringLiteral("the Python session was closed"));
        m_starting = false;
        if (!m_readySeen) {
            failure = m_startFailure.isEmpty()
                          ? QStringLiteral("no ready line within %1 ms").arg(m_limits.ready.count())
                          : m_startFailure;
            // A child that missed its time is never used: it is killed, not left behind.
            discardChild();
        }
    }
    if (!failure.isEmpty()) {
        printWarning(text("Failed to start global Python session: ", "Failed to start Python session: ") +
                     failure);
        setActive(false);
        throw AppException(
            text("Failed to start global Python session: ", "Failed to start Python session: ") + failure);
    }
    setActive(true);
    printLine(text("Global Python session ready!", "Python session ready!"));
}

QCoro::Task<PythonResult> PythonSession::execute(QString code)
{
    const QPointer<PythonSession> self(this);
    AsyncTurns::Turn turn = co_await m_turns.take();
    if (!m_active)
        co_await startChild();

    m_request.emplace();
    m_request->id = QString::number(++m_lastRequestId);
    QByteArray line = QByteArrayLiteral("EXEC_BASE64:");
    line += m_request->id.toLatin1();
    line += ':';
    line += code.toUtf8().toBase64();
    line += '\n';
    printLine(text("→ Sending global execution request...", "→ Sending execution request..."));
    if (m_process->write(line) != line.size())
        settleRequest(m_process->errorString());
    if (!m_request->settled)
        co_await qCoro(m_wake, &PythonSessionWake::requestSettled, m_limits.request);
    if (!self)
        throw AppException(QStringLiteral("the Python session was closed"));

    const QString errorPrefix = text("Global execution error: ", "Execution error: ");
    if (!m_request->settled) {
        // The child goes on with the code and keeps its variables. The request keeps the turn until
        // the child is done with it (or ends, or is restarted), so later requests wait behind it and
        // their own limits count from when the child is free for them.
        m_request->timedOut = true;
        m_request->heldTurn.emplace(std::move(turn));
        throw AppException(errorPrefix + text("Global execution timeout", "Execution timeout"));
    }
    const Request request = std::move(*m_request);
    m_request.reset();
    if (request.failure)
        throw AppException(errorPrefix + *request.failure);
    co_return PythonResult{request.output, request.error};
}

QCoro::Task<void> PythonSession::restart()
{
    const QPointer<PythonSession> self(this);
    co_await close();
    if (!self)
        throw AppException(QStringLiteral("the Python session was closed"));
    const AsyncTurns::Turn turn = co_await m_turns.take();
    if (!m_active)
        co_await startChild();
}

QCoro::Task<void> PythonSession::close()
{
    settleRequest(QStringLiteral("the Python session was closed"));
    if (m_starting && !m_readySeen && m_startFailure.isEmpty()) {
        m_startFailure = QStringLiteral("the Python session was closed");
        Q_EMIT m_wake->startSettled();
    }
    const QPointer<QProcess> process = detachChild();
    m_environment.reset();
    if (process) {
        co_await untilNotRunning(process);
        process->deleteLater();
    }
}

void PythonSession::readStandardOutput(QProcess *process)
{
    if (process != m_process)
        return;
    const QByteArray chunk = process->readAllStandardOutput();
    // Lines are collected first: handling one may resume a request's caller, which may start the
    // next request or close the session.
    QStringList lines;
    m_stdoutLines.push(chunk);
    try {
        while (const auto line = m_stdoutLines.next()) {
            if (auto decoded = strictUtf8(*line))
                lines.append(std::move(*decoded));
            else
                printWarning(text("Global stdout error: ", "Stdout error: ") +
                             QStringLiteral("a line that is not UTF-8 was dropped"));
        }
    } catch (const AppException &error) {
        // A line too long to keep is dropped, not the session with it.
        printWarning(text("Global stdout error: ", "Stdout error: ") + error.message());
    }
    const QPointer<PythonSession> self(this);
    for (const QString &line : std::as_const(lines)) {
        if (!self || process != m_process)
            return;
        handleLine(line);
    }
}

void PythonSession::readStandardError(QProcess *process)
{
    if (process != m_process)
        return;
    const QByteArray chunk = process->readAllStandardError();
    m_stderrLines.push(chunk);
    try {
        while (const auto line = m_stderrLines.next()) {
            const QString decoded = strictUtf8(*line).value_or(QStringLiteral("(a line that is not UTF-8)"));
            printWarning(text("Global Python stderr: ", "Python stderr: ") + decoded);
            m_recentErrors.append(decoded);
            if (m_recentErrors.size() > keptErrorLines)
                m_recentErrors.removeFirst();
        }
    } catch (const AppException &error) {
        // Error output feeds the console and the error summary only; a line too long to keep is dropped.
        printWarning(text("Global stdout error: ", "Stdout error: ") + error.message());
    }
}

void PythonSession::handleLine(const QString &line)
{
    printLine(text("Global Python: ", "Python: ") + line);
    if (m_starting && !m_readySeen && line == QStringLiteral("PYTHON_READY")) {
        m_readySeen = true;
        Q_EMIT m_wake->startSettled();
        return;
    }
    if (!m_request || m_request->settled)
        return;
    Request &request = *m_request;
    if (line == QStringLiteral("EXEC_START:") + request.id) {
        request.started = true;
        printLine(text("✓ Global execution started", "✓ Execution started"));
        return;
    }
    const QString outputPrefix = QStringLiteral("EXEC_OUTPUT:") % request.id % u':';
    if (line.startsWith(outputPrefix)) {
        const QString payload = line.mid(outputPrefix.size());
        if (!payload.isEmpty()) {
            request.output = decodePayload(payload);
            printLine(text("✓ Global got output: ", "✓ Got output: ") + request.output);
        }
        return;
    }
    const QString errorPrefix = QStringLiteral("EXEC_ERROR:") % request.id % u':';
    if (line.startsWith(errorPrefix)) {
        const QString payload = line.mid(errorPrefix.size());
        if (!payload.isEmpty()) {
            request.error = decodePayload(payload);
            printWarning(text("✗ Global got error: ", "✗ Got error: ") + request.error);
        }
        return;
    }
    if (line == QStringLiteral("EXEC_END:") + request.id && request.started) {
        printLine(text("✓ Global execution completed", "✓ Execution completed"));
        if (request.timedOut) {
            // Its caller has had its answer; the turn it held passes on.
            m_request.reset();
            return;
        }
        request.settled = true;
        Q_EMIT m_wake->requestSettled();
    }
}

void PythonSession::childEnded(QProcess *process)
{
    if (process != m_process)
        return;
    // Whatever the child printed last is still worth its lines; they may settle the request, whose
    // caller may then close or destroy the session.
    const QPointer<PythonSession> self(this);
    readStandardError(process);
    readStandardOutput(process);
    if (!self || process != m_process)
        return;
    QString why;
    if (process->error() == QProcess::FailedToStart)
        why = QStringLiteral("cannot start ") % process->program() % QStringLiteral(": ") %
              process->errorString();
    else if (process->exitStatus() == QProcess::CrashExit)
        why = QStringLiteral("the Python process was killed");
    else
        why =
            QStringLiteral("the Python process ended with exit code ") + QString::number(process->exitCode());
    if (!m_recentErrors.isEmpty())
        why += QStringLiteral(" (") % m_recentErrors.join(u'\n') % u')';
    printWarning(text("Global Python session ended: ", "Python session ended: ") + why);
    discardChild();
    if (m_starting && !m_readySeen) {
        m_startFailure = why;
        Q_EMIT m_wake->startSettled();
        return;
    }
    settleRequest(why + QStringLiteral("; the next run starts a new one"));
}

void PythonSession::settleRequest(const QString &failure)
{
    if (!m_request || m_request->settled)
        return;
    if (m_request->timedOut) {
        m_request.reset();
        return;
    }
    m_request->settled = true;
    m_request->failure = failure;
    Q_EMIT m_wake->requestSettled();
}

QPointer<QProcess> PythonSession::detachChild()
{
    const QPointer<QProcess> process = m_process;
    m_process = nullptr;
    setActive(false);
    if (!process)
        return {};
    process->disconnect(this);
    process->kill();
    return process;
}

void PythonSession::discardChild()
{
    const QPointer<QProcess> process = detachChild();
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    connect(process, &QProcess::stateChanged, process,
            [process = process.data()](QProcess::ProcessState state) {
                if (state == QProcess::NotRunning)
                    process->deleteLater();
            });
}

void PythonSession::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged(active);
}

} // namespace hl

#include "moc_python_session.cpp"
#include "moc_python_session_wake.cpp"
