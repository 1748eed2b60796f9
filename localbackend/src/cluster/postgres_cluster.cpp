/*
 * Creates, starts and stops one PostgreSQL server as a child process. ensureInitialized() has to
 * come before the first launch(), which clears what an earlier run left, copies the modules,
 * starts the server and links its end to serverExited. start() adds a wait for the first answer,
 * while a caller of launch() polls isAnswering() itself. The child may be the runuser wrapper and
 * not the server, so signals go to the pid in postmaster.pid, and m_server tells when the child
 * has ended.
 */
#include "cluster/postgres_cluster.h"

#include "base/error/app_exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <libpq-fe.h>

#include <cerrno>
#include <csignal>

namespace hl::localbackend {

namespace {

constexpr int startTimeoutMs = 60000;
constexpr int stopTimeoutMs = 30000;

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only checks that the process exists. EPERM also means it
    // exists, but under another user. Pids of 0 and below are kept out because kill() would
    // address process groups with them.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// A pid from postmaster.pid may have been reused by an unrelated process after a crash.
bool isPostgresProcess(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    return comm.readAll().trimmed().startsWith("postgres");
}

// Polls because a leftover server is not our child and cannot be waited for. The name is checked
// on each round too, so a pid that passes to another program counts as an exit.
bool waitForExit(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (processAlive(pid) && isPostgresProcess(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString runToEnd(const QString &label, const QStringList &command, int timeoutMs)
{
    QProcess process;
    // initdb's messages may arrive on either channel; merged, they appear in the exception in the
    // order they were written.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(timeoutMs))
        throw AppException(QStringLiteral("Cannot run %1: %2").arg(command.first(), process.errorString()));
    process.waitForFinished(timeoutMs);
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw AppException(QStringLiteral("%1 failed:\n%2").arg(label, output.trimmed()));
    return output;
}

} // namespace

PostgresCluster::PostgresCluster(ClusterLayout layout, PostgresPrograms programs,
                                 ClusterDurability durability)
    : m_layout(std::move(layout)), m_programs(std::move(programs)), m_durability(durability)
{
}

PostgresCluster::~PostgresCluster()
{
    stop();
}

void PostgresCluster::ensureInitialized()
{
    // initdb writes PG_VERSION into the folder it sets up, so an existing cluster is left
    // untouched.
    if (QFileInfo::exists(m_layout.clusterDir + QStringLiteral("/PG_VERSION")))
        return;
    runToEnd(QStringLiteral("initdb"),
             m_programs.command(QStringLiteral("initdb"),
                                {QStringLiteral("-D"), m_layout.clusterDir, QStringLiteral("-U"),
                                 QStringLiteral("postgres"), QStringLiteral("--auth=trust"),
                                 QStringLiteral("-E"), QStringLiteral("UTF8"),
                                 QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")}),
             startTimeoutMs);
}

void PostgresCluster::start()
{
    launch();
    waitUntilAnswering();
}

void PostgresCluster::launch()
{
    // Has to come first: a server still running on this folder would keep the new one from
    // starting.
    clearLeftovers();
    installModules();
    // Settings go on the command line, one argument each, so no shell ever reads the paths.
    const QStringList arguments{
        QStringLiteral("-D"),
        m_layout.clusterDir,
        QStringLiteral("-c"),
        QStringLiteral("listen_addresses="),
        QStringLiteral("-c"),
        QStringLiteral("unix_socket_directories=") + m_layout.socketDir,
        QStringLiteral("-c"),
        m_durability == ClusterDurability::Durable ? QStringLiteral("fsync=on") : QStringLiteral("fsync=off"),
        QStringLiteral("-c"),
        QStringLiteral("dynamic_library_path=$libdir:") + m_layout.libraryDir,
        QStringLiteral("-c"),
        QStringLiteral("max_connections=60"),
        // Rows read back as JSON carry times in UTC, as on the hosted platform.
        QStringLiteral("-c"),
        QStringLiteral("TimeZone=UTC"),
    };
    const QStringList command = m_programs.command(QStringLiteral("postgres"), arguments);
    m_server = std::make_unique<QProcess>();
    m_server->setStandardOutputFile(m_layout.logFile, QIODevice::Append);
    m_server->setStandardErrorFile(m_layout.logFile, QIODevice::Append);
    m_server->start(command.first(), command.mid(1));
    if (!m_server->waitForStarted(startTimeoutMs))
        throw AppException(QStringLiteral("Cannot start PostgreSQL: %1").arg(m_server->errorString()));
    // Connected only once the process runs, so a program that cannot be started is reported by the
    // exception and not by the signal as well.
    connect(m_server.get(), &QProcess::finished, this, &PostgresCluster::serverExited);
}

void PostgresCluster::stop()
{
    if (!m_server)
        return;
    // Asked for: no one is to take this for a crash.
    m_server->disconnect(this);
    // Read before any signal is sent, since the server removes postmaster.pid as it shuts down.
    const qint64 pid = recordedServerPid();
    if (m_server->state() != QProcess::NotRunning) {
        // SIGINT is PostgreSQL's fast shutdown: roll back open transactions, checkpoint, exit.
        if (pid > 0)
            ::kill(pid_t(pid), SIGINT);
        // After 30 seconds without an exit, SIGQUIT asks for an immediate shutdown. That skips the
        // checkpoint, so the next start goes through crash recovery.
        if (!m_server->waitForFinished(stopTimeoutMs) && pid > 0) {
            ::kill(pid_t(pid), SIGQUIT);
            m_server->waitForFinished(stopTimeoutMs);
        }
    }
    // With no process object left, a second stop() does nothing, as when the destructor runs after
    // an explicit stop.
    m_server.reset();
}

bool PostgresCluster::isAnswering() const
{
    // A server that is still starting up or recovering rejects connections, which is a different
    // ping result and counts as not answering.
    return PQping(m_layout.connectionInfo().toUtf8().constData()) == PQPING_OK;
}

qint64 PostgresCluster::recordedServerPid() const
{
    QFile pidFile(m_layout.clusterDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // The first line of postmaster.pid holds the pid. Text that is not a number gives 0, which
    // callers treat like a missing file.
    return pidFile.readLine().trimmed().toLongLong();
}

void PostgresCluster::clearLeftovers()
{
    const qint64 pid = recordedServerPid();
    if (pid > 0 && processAlive(pid) && isPostgresProcess(pid)) {
        // Left running by a gateway that was killed: shut it down so it restarts with our settings.
        ::kill(pid_t(pid), SIGINT);
        if (!waitForExit(pid, stopTimeoutMs))
            throw AppException(
                QStringLiteral("A PostgreSQL server (pid %1) still runs on %2 and does not stop")
                    .arg(pid)
                    .arg(m_layout.clusterDir));
    }
    // Whatever pid it names is not our server any more.
    QFile::remove(m_layout.clusterDir + QStringLiteral("/postmaster.pid"));
    // Sockets are not regular files, so QDir lists them only with the System filter, and the
    // leading dot needs Hidden. The pattern also matches the .lock file beside a socket.
    const QDir socketDir(m_layout.socketDir);
    for (const QString &name :
         socketDir.entryList({QStringLiteral(".s.PGSQL.*")}, QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(socketDir.filePath(name));
}

void PostgresCluster::installModules()
{
    // Modules built next to the gateway (the vector type) are copied where the server looks.
    const QDir binaryDir(QCoreApplication::applicationDirPath());
    for (const QString &name : binaryDir.entryList({QStringLiteral("hl_*.so")}, QDir::Files)) {
        const QString target = m_layout.libraryDir + QLatin1Char('/') + name;
        // QFile::copy does not overwrite, so the old copy has to go first or an updated module
        // would make every later launch fail.
        QFile::remove(target);
        if (!QFile::copy(binaryDir.filePath(name), target))
            throw AppException(QStringLiteral("Cannot copy %1 to %2").arg(name, m_layout.libraryDir));
        // The server may run as another user than the one who copied the module, hence read access
        // for all.
        QFile::setPermissions(target,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

void PostgresCluster::waitUntilAnswering()
{
    QDeadlineTimer deadline(startTimeoutMs);
    while (!isAnswering()) {
        if (m_server->state() == QProcess::NotRunning || deadline.hasExpired()) {
            // Taken before stop(), whose shutdown messages would otherwise push the cause out of
            // the tail.
            const QString tail = logTail();
            stop();
            throw AppException(
                QStringLiteral("PostgreSQL did not start; the end of %1:\n%2").arg(m_layout.logFile, tail));
        }
        // Serves as the pause between pings, but returns early when the process ends. It also
        // keeps state() up to date without an event loop.
        m_server->waitForFinished(25);
    }
}

QString PostgresCluster::logTail() const
{
    QFile log(m_layout.logFile);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Counted in bytes, so the tail may begin in the middle of a line: a log of 10000 bytes is
    // read from offset 6000.
    if (log.size() > 4000)
        log.seek(log.size() - 4000);
    return QString::fromLocal8Bit(log.readAll()).trimmed();
}

} // namespace hl::localbackend

#include "moc_postgres_cluster.cpp"
