#include "functions/edge_runtime.h"

#include "base/log/console.h"

#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <QCoroFuture>

#include <chrono>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace hl::localbackend {

namespace {

using namespace std::chrono_literals;

// A cold start compiles every function once; later starts read Deno's cache.
constexpr auto startTimeLimit = 60s;

const QString outputPrefix = QStringLiteral("functions: ");

// Settles once the child says on which port it listens ("listening on <port>"), ends, or runs out
// of time (it is then killed); `port` is 0 unless it listens. The child's own signals drive it: no
// awaiter with a time limit of its own, whose late signal could resume a finished wait.
QFuture<void> listeningPort(QProcess &child, std::shared_ptr<quint16> port)
{
    auto settled = std::make_shared<QPromise<void>>();
    settled->start();
    const auto settle = [settled] {
        if (!settled->future().isFinished())
            settled->finish();
    };
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&child, port, settle] {
        static const QRegularExpression listening(QStringLiteral("^listening on (\\d+)$"));
        while (*port == 0 && child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (const auto match = listening.match(line); match.hasMatch()) {
                *port = quint16(match.captured(1).toUInt());
                settle();
            } else {
                printLine(outputPrefix + line);
            }
        }
    });
    QObject::connect(&child, &QProcess::finished, &child, settle);
    QObject::connect(&child, &QProcess::errorOccurred, &child, [settle](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            settle();
    });
    auto *deadline = new QTimer(&child);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, &child, &QProcess::kill);
    QObject::connect(&child, &QProcess::readyReadStandardOutput, deadline, [deadline, port] {
        if (*port != 0)
            deadline->deleteLater();
    });
    deadline->start(startTimeLimit);
    return settled->future();
}

} // namespace

EdgeRuntime::EdgeRuntime(Paths paths) : m_paths(std::move(paths))
{
}

EdgeRuntime::~EdgeRuntime()
{
    if (m_child) {
        m_child->disconnect();
        m_child->kill();
        m_child->waitForFinished();
    }
}

QCoro::Task<quint16> EdgeRuntime::port(QProcessEnvironment environment)
{
    for (;;) {
        if (m_starting.isRunning()) {
            QFuture<void> starting = m_starting;
            co_await starting;
            continue;
        }
        if (m_child && m_child->state() == QProcess::Running && m_port != 0 && m_environment == environment)
            co_return m_port;
        co_await start(environment);
    }
}

QCoro::Task<void> EdgeRuntime::start(QProcessEnvironment environment)
{
    QPromise<void> starting;
    m_starting = starting.future();
    starting.start();
    const auto settle = qScopeGuard([&starting] { starting.finish(); });
    stop();
    if (!QFileInfo(m_paths.deno).isExecutable())
        throw EdgeRuntimeError{QStringLiteral("The functions runtime (Deno) is not installed; scripts/setup "
                                              "installs it")};

    QProcessEnvironment childEnvironment = environment;
    childEnvironment.insert(QStringLiteral("DENO_DIR"), m_paths.cacheDir);
    childEnvironment.insert(QStringLiteral("DENO_NO_UPDATE_CHECK"), QStringLiteral("1"));
    childEnvironment.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    m_child = std::make_unique<QProcess>();
    m_child->setProcessEnvironment(childEnvironment);
    m_child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Should the backend die without stopping it, the child goes too.
    m_child->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    const auto port = std::make_shared<quint16>(0);
    QFuture<void> listening = listeningPort(*m_child, port);
    // The functions reach only the project, which listens on the loopback address.
    m_child->start(m_paths.deno, {QStringLiteral("run"), QStringLiteral("--no-prompt"),
                                  QStringLiteral("--allow-env"), QStringLiteral("--allow-net=127.0.0.1"),
                                  QStringLiteral("--allow-read=") + m_paths.functionsDir, m_paths.script,
                                  m_paths.functionsDir});
    co_await listening;

    if (*port == 0 || m_child->state() != QProcess::Running) {
        stop();
        throw EdgeRuntimeError{QStringLiteral("The functions runtime could not start")};
    }
    m_port = *port;
    m_environment = environment;
    connect(m_child.get(), &QProcess::readyReadStandardOutput, this, &EdgeRuntime::forwardOutput);
    forwardOutput();
}

void EdgeRuntime::stop()
{
    if (!m_child)
        return;
    m_child->disconnect();
    if (m_child->state() != QProcess::NotRunning) {
        m_child->kill();
        m_child->waitForFinished();
    }
    // Deleted from the event loop: one of its own signals may be on the stack.
    m_child.release()->deleteLater();
    m_port = 0;
}

// What the functions print goes to the backend's console, line by line.
void EdgeRuntime::forwardOutput()
{
    while (m_child && m_child->canReadLine())
        printLine(outputPrefix + QString::fromUtf8(m_child->readLine()).trimmed());
}

} // namespace hl::localbackend

#include "moc_edge_runtime.cpp"
