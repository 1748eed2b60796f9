/*
 * Brings the database schema up to date from the SQL files built into the program as Qt resources.
 * apply() first makes sure its bookkeeping table exists, then has applyFolder() run the files of
 * each folder that the table does not list yet. It returns how many were applied now, so 0 means
 * the schema was already current.
 */
#include "cluster/schema_files.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "db/database_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace hl::localbackend {

namespace {

int lineOf(const QByteArray &sql, int characterPosition)
{
    if (characterPosition <= 0)
        return 0;
    const QString text = QString::fromUtf8(sql).left(characterPosition - 1);
    return int(text.count(QLatin1Char('\n'))) + 1;
}

} // namespace

SchemaFiles::SchemaFiles(PgConnection &connection) : m_connection(connection)
{
}

int SchemaFiles::apply()
{
    m_connection.execScript("create schema if not exists localbackend;"
                            "create table if not exists localbackend.applied_files ("
                            " name text primary key, checksum text not null,"
                            " applied_at timestamptz not null default now());"
                            "revoke all on schema localbackend from public;");
    return applyFolder(QStringLiteral(":/platform"), QStringLiteral("platform")) +
           applyFolder(QStringLiteral(":/migrations"), QStringLiteral("migrations"));
}

int SchemaFiles::applyFolder(const QString &resourceDir, const QString &kind)
{
    int applied = 0;
    const QDir dir(resourceDir);
    // Files run in the order of their names compared as text, so 10_x.sql would come before
    // 2_x.sql; numbers need leading zeros.
    for (const QString &fileName : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Cannot read %1/%2").arg(kind, fileName));
        const QByteArray sql = file.readAll();
        const QString name = kind + QLatin1Char('/') + fileName;
        const QString checksum =
            QString::fromLatin1(QCryptographicHash::hash(sql, QCryptographicHash::Sha256).toHex());

        const PgResult recorded =
            m_connection.exec("select checksum from localbackend.applied_files where name = $1", {name});
        // The name is the primary key, so there is one row or none. A recorded file is not run
        // again even when its checksum differs: a schema change needs a new file.
        if (recorded.rowCount() == 1) {
            if (recorded.text(0, 0) != checksum)
                printWarning(
                    QStringLiteral("%1 changed after it was applied; the change is not applied").arg(name));
            continue;
        }
        try {
            // The file and its record share one transaction, so neither is kept without the other
            // and an interrupted run can be repeated. A commit inside a file would break this.
            m_connection.execScript("begin");
            m_connection.execScript(sql);
            m_connection.exec("insert into localbackend.applied_files (name, checksum) values ($1, $2)",
                              {name, checksum});
            m_connection.execScript("commit");
        } catch (const DatabaseError &error) {
            // Ends the failed transaction so that the connection can be used again. Files
            // committed before this one stay applied, and the exception keeps later ones from
            // running.
            m_connection.execScript("rollback");
            QString where = name;
            if (const int line = lineOf(sql, error.position()))
                where += QStringLiteral(", line %1").arg(line);
            QString message = QStringLiteral("Applying %1 failed: %2").arg(where, error.message());
            if (!error.detail().isEmpty())
                message += QStringLiteral("\n") + error.detail();
            throw AppException(message);
        }
        ++applied;
    }
    return applied;
}

} // namespace hl::localbackend
