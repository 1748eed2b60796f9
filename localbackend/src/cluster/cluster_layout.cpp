#include "cluster/cluster_layout.h"

#include "base/error/app_exception.h"
#include "cluster/postgres_programs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl::localbackend {

namespace {

// Unix socket paths are limited to 107 bytes; the socket file name adds 16.
constexpr int maxSocketDirLength = 90;

// The server's settings are list-valued (comma-, colon-separated, quotable), and initdb builds
// shell commands from the data directory: a folder name with such characters is refused rather
// than escaped.
void requireSafePath(const QString &path)
{
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || QStringLiteral("\"'\\`$,:;").contains(c))
            throw AppException(
                QStringLiteral("The data folder path must not contain quotes, backslashes, '$', "
                               "',', ':', ';' or control characters: %1")
                    .arg(path));
    }
}

void makeDir(const QString &path, QFile::Permissions permissions)
{
    if (!QDir().mkpath(path))
        throw AppException(QStringLiteral("Cannot create %1").arg(path));
    QFile::setPermissions(path, permissions);
}

void giveToPostgres(const QString &path)
{
    const passwd *user = getpwnam("postgres");
    if (!user)
        throw AppException(QStringLiteral("There is no 'postgres' user to run the cluster as"));
    if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        throw AppException(QStringLiteral("Cannot hand %1 to the postgres user").arg(path));
}

// Generous: on a loaded machine even `runuser test` can take seconds, and a probe that gave up
// would wrongly move the cluster elsewhere. A quick answer returns at once.
constexpr int probeTimeoutMs = 60000;

bool postgresCanEnter(const QString &dir, const PostgresPrograms &programs)
{
    QProcess probe;
    const QStringList testCommand =
        programs.asServerUser({QStringLiteral("test"), QStringLiteral("-x"), dir});
    probe.start(testCommand.first(), testCommand.mid(1));
    return probe.waitForFinished(probeTimeoutMs) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace

ClusterLayout ClusterLayout::prepare(const QString &dataDir, const PostgresPrograms &programs)
{
    const QString absolute = QDir(dataDir).absolutePath();
    requireSafePath(absolute);
    makeDir(absolute,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    const QString canonical = QFileInfo(absolute).canonicalFilePath();

    ClusterLayout layout;
    layout.dataDir = canonical;
    QString base = canonical;
    if (programs.runsAsOtherUser() && !postgresCanEnter(canonical, programs)) {
        const QByteArray key =
            QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        base = QStringLiteral("/var/lib/postgresql/hearthloom/") + QString::fromLatin1(key);
    }
    layout.clusterDir = base + QStringLiteral("/pg");
    layout.socketDir = base + QStringLiteral("/run");
    layout.libraryDir = base + QStringLiteral("/lib");
    layout.logFile = canonical + QStringLiteral("/postgres.log");
    if (layout.socketDir.toUtf8().size() > maxSocketDirLength)
        layout.socketDir =
            QDir::tempPath() + QStringLiteral("/hl-pg-") +
            QString::fromLatin1(
                QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));

    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto readable = ownerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (base != canonical)
        makeDir(base, readable);
    makeDir(layout.clusterDir, ownerOnly);
    makeDir(layout.socketDir, ownerOnly);
    makeDir(layout.libraryDir, readable);
    if (programs.runsAsOtherUser()) {
        if (base != canonical)
            giveToPostgres(base);
        giveToPostgres(layout.clusterDir);
        giveToPostgres(layout.socketDir);
    }
    return layout;
}

QString ClusterLayout::connectionInfo() const
{
    // Libpq's key=value syntax: quote the value and escape quotes/backslashes, though the path
    // check above already keeps them out.
    QString host = socketDir;
    host.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("host='%1' dbname=postgres user=postgres application_name=hearthloom-localbackend")
        .arg(host);
}

} // namespace hl::localbackend
