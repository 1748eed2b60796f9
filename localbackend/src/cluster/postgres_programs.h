#pragma once

#include <QString>
#include <QStringList>

namespace hl::localbackend {

// Finds PostgreSQL's server programs and builds command lines that run them as the `postgres`
// user when we are root (PostgreSQL refuses to run as root).
class PostgresPrograms
{
public:
    // HL_PG_BINDIR, else `pg_config --bindir`, else the newest /usr/lib/postgresql/*/bin, else PATH.
    // Throws AppException when no `postgres` and `initdb` are found.
    static PostgresPrograms locate();

    QString path(const QString &program) const;
    // The program and its arguments, prefixed with `runuser -u postgres --` when running as root.
    QStringList command(const QString &program, const QStringList &arguments) const;
    // Any command line, prefixed the same way.
    QStringList asServerUser(const QStringList &commandLine) const;
    bool runsAsOtherUser() const { return m_asPostgresUser; }

private:
    PostgresPrograms(QString binDir, bool asPostgresUser);

    QString m_binDir;
    bool m_asPostgresUser = false;
};

} // namespace hl::localbackend
