#include "db/pg_connection.h"

#include "db/database_error.h"

#include <QString>

#include <vector>

namespace hl::localbackend {

namespace {

QString field(const PGresult *result, int code)
{
    return QString::fromUtf8(PQresultErrorField(result, code));
}

} // namespace

PgConnection::PgConnection(const QByteArray &connectionInfo)
    : m_connection(PQconnectdb(connectionInfo.constData()))
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        PQfinish(m_connection);
        m_connection = nullptr;
        throw DatabaseError(QStringLiteral("08006"), message);
    }
    // Notices (skipped IF EXISTS drops and the like) are no news for anyone reading the console.
    PQsetNoticeProcessor(
        m_connection, [](void *, const char *) {}, nullptr);
}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

PgResult PgConnection::exec(const QByteArray &sql, const SqlParams &params)
{
    const auto encoded = encodeSqlParams(params);
    std::vector<const char *> values;
    std::vector<int> lengths;
    values.reserve(encoded.size());
    lengths.reserve(encoded.size());
    for (const auto &value : encoded) {
        values.push_back(value ? value->constData() : nullptr);
        lengths.push_back(value ? int(value->size()) : 0);
    }
    return check(PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr, values.data(),
                              lengths.data(), nullptr, 0));
}

PgResult PgConnection::execScript(const QByteArray &sql)
{
    return check(PQexec(m_connection, sql.constData()));
}

bool PgConnection::isReusable() const
{
    return PQstatus(m_connection) == CONNECTION_OK && PQtransactionStatus(m_connection) == PQTRANS_IDLE;
}

PgResult PgConnection::check(PGresult *raw)
{
    PgResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    if (!raw)
        throw DatabaseError(QStringLiteral("08006"),
                            QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
    QString sqlState = field(raw, PG_DIAG_SQLSTATE);
    QString message = field(raw, PG_DIAG_MESSAGE_PRIMARY);
    if (sqlState.isEmpty())
        sqlState = QStringLiteral("08006");
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    throw DatabaseError(sqlState, message, field(raw, PG_DIAG_MESSAGE_DETAIL),
                        field(raw, PG_DIAG_MESSAGE_HINT), field(raw, PG_DIAG_STATEMENT_POSITION).toInt());
}

} // namespace hl::localbackend
