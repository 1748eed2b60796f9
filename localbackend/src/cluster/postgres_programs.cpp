/*
 * Picks the folder that holds the server programs and turns a program name into a full command
 * line. locate() is the only way to get an object from outside; it tries its sources in order and
 * fixes both the folder and whether a change of user is needed. After that command() builds the
 * program's path and passes the line through asServerUser().
 */
#include "cluster/postgres_programs.h"

#include "base/error/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>

#include <unistd.h>

namespace hl::localbackend {

namespace {

// Both programs must be there, as a folder with client tools alone is of no use. An empty folder
// name is refused because it would turn into a lookup of /postgres in the root folder.
bool hasServerPrograms(const QString &dir)
{
    return !dir.isEmpty() && QFileInfo(dir + QStringLiteral("/postgres")).isExecutable() &&
           QFileInfo(dir + QStringLiteral("/initdb")).isExecutable();
}

// Generous for a loaded machine; a quick answer returns at once.
constexpr int versionProbeTimeoutMs = 60000;

QString pgConfigBinDir()
{
    const QString pgConfig = QStandardPaths::findExecutable(QStringLiteral("pg_config"));
    if (pgConfig.isEmpty())
        return {};
    QProcess process;
    process.start(pgConfig, {QStringLiteral("--bindir")});
    if (!process.waitForFinished(versionProbeTimeoutMs) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString newestDebianBinDir()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(entry);
        const QString dir = root.filePath(entry + QStringLiteral("/bin"));
        // Versions compare by number, so 15 beats 9.6, which a comparison of the names as text
        // would get wrong. A folder whose name does not start with a number has a null version and
        // is passed over.
        if (hasServerPrograms(dir) && version > bestVersion) {
            best = dir;
            bestVersion = version;
        }
    }
    return best;
}

QString runuserPath()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    // The bare name is a fallback that moves the failure to the moment the command is run.
    return found.isEmpty() ? QStringLiteral("runuser") : found;
}

} // namespace

PostgresPrograms::PostgresPrograms(QString binDir, bool asPostgresUser)
    : m_binDir(std::move(binDir)), m_asPostgresUser(asPostgresUser)
{
}

PostgresPrograms PostgresPrograms::locate()
{
    const bool root = geteuid() == 0;
    const QString fromEnvironment = qEnvironmentVariable("HL_PG_BINDIR");
    // A candidate without both programs is skipped silently, even one set through HL_PG_BINDIR.
    for (const QString &candidate : {fromEnvironment, pgConfigBinDir(), newestDebianBinDir()}) {
        if (hasServerPrograms(candidate))
            return PostgresPrograms(candidate, root);
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("postgres"));
    if (!onPath.isEmpty() && hasServerPrograms(QFileInfo(onPath).absolutePath()))
        return PostgresPrograms(QFileInfo(onPath).absolutePath(), root);
    throw AppException(
        QStringLiteral("PostgreSQL's server programs (postgres, initdb) were not found; install "
                       "postgresql-15 or set HL_PG_BINDIR"));
}

QString PostgresPrograms::path(const QString &program) const
{
    return m_binDir + QLatin1Char('/') + program;
}

QStringList PostgresPrograms::command(const QString &program, const QStringList &arguments) const
{
    return asServerUser(QStringList{path(program)} + arguments);
}

QStringList PostgresPrograms::asServerUser(const QStringList &commandLine) const
{
    if (!m_asPostgresUser)
        return commandLine;
    // The -- ends runuser's own options, so that arguments such as -D reach the program: initdb -D
    // x becomes runuser -u postgres -- <binDir>/initdb -D x.
    return QStringList{runuserPath(), QStringLiteral("-u"), QStringLiteral("postgres"),
                       QStringLiteral("--")} +
           commandLine;
}

} // namespace hl::localbackend
