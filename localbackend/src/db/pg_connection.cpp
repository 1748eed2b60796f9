#include "db/pg_connection.h"

#include "db/database_error.h"

#include <QString>

#include <optional>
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

namespace {

// Enough for every query shape a running app sends; beyond it statements simply run unprepared.
constexpr int maxPreparedStatements = 1000;

struct EncodedParams
{
    std::vector<std::optional<QByteArray>> values;
    std::vector<const char *> pointers;
    std::vector<int> lengths;

    explicit EncodedParams(const SqlParams &params) : values(encodeSqlParams(params))
    {
        pointers.reserve(values.size());
        lengths.reserve(values.size());
        for (const auto &value : values) {
            pointers.push_back(value ? value->constData() : nullptr);
            lengths.push_back(value ? int(value->size()) : 0);
        }
    }
};

} // namespace

PgResult PgConnection::exec(const QByteArray &sql, const SqlParams &params)
{
    const EncodedParams encoded(params);
    return check(PQexecParams(m_connection, sql.constData(), int(encoded.pointers.size()), nullptr,
                              encoded.pointers.data(), encoded.lengths.data(), nullptr, 0));
}

int PgConnection::send(const Statement &statement)
{
    const EncodedParams encoded(statement.params);
    if (!statement.reuse)
        return PQsendQueryParams(m_connection, statement.sql.constData(), int(encoded.pointers.size()),
                                 nullptr, encoded.pointers.data(), encoded.lengths.data(), nullptr, 0) == 1
                   ? 1
                   : 0;
    int results = 1;
    QByteArray name = m_prepared.value(statement.sql, m_preparing.value(statement.sql));
    if (name.isEmpty() && m_prepared.size() >= maxPreparedStatements)
        return PQsendQueryParams(m_connection, statement.sql.constData(), int(encoded.pointers.size()),
                                 nullptr, encoded.pointers.data(), encoded.lengths.data(), nullptr, 0) == 1
                   ? 1
                   : 0;
    if (name.isEmpty()) {
        name = "hl_" + QByteArray::number(++m_statementNames);
        if (PQsendPrepare(m_connection, name.constData(), statement.sql.constData(), 0, nullptr) != 1)
            return 0;
        m_preparing.insert(statement.sql, name);
        results = 2;
    }
    return PQsendQueryPrepared(m_connection, name.constData(), int(encoded.pointers.size()),
                               encoded.pointers.data(), encoded.lengths.data(), nullptr, 0) == 1
               ? results
               : 0;
}

std::vector<PgResult> PgConnection::execPipeline(const std::vector<Statement> &statements)
{
    if (PQenterPipelineMode(m_connection) != 1)
        throw DatabaseError(QStringLiteral("08006"),
                            QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
    m_preparing.clear();
    std::vector<int> expected;
    bool sent = true;
    for (const Statement &statement : statements) {
        const int results = sent ? send(statement) : 0;
        sent = results > 0;
        expected.push_back(results);
    }
    sent = sent && PQpipelineSync(m_connection) == 1;

    // Every result is read up to the sync, whatever failed, so the connection leaves pipeline mode
    // in order; only then is the first failure thrown.
    std::vector<PgResult> results;
    std::optional<DatabaseError> failure;
    if (sent) {
        for (const int count : expected) {
            for (int k = 0; k < count; ++k) {
                PGresult *raw = PQgetResult(m_connection);
                while (PGresult *extra = PQgetResult(m_connection))
                    PQclear(extra);
                const bool preparation = count == 2 && k == 0;
                if (PQresultStatus(raw) == PGRES_PIPELINE_ABORTED) {
                    PQclear(raw);
                    continue;
                }
                try {
                    PgResult result = check(raw);
                    if (!preparation)
                        results.push_back(std::move(result));
                } catch (const DatabaseError &error) {
                    if (!failure)
                        failure = error;
                }
            }
        }
        PQclear(PQgetResult(m_connection)); // the sync
    } else {
        failure =
            DatabaseError(QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
    }
    PQexitPipelineMode(m_connection);
    if (!failure) {
        for (auto it = m_preparing.cbegin(); it != m_preparing.cend(); ++it)
            m_prepared.insert(it.key(), it.value());
    } else if (failure->sqlState() == QLatin1String("0A000")) {
        // "cached plan must not change result type": a table changed under a kept statement.
        // Forget them all (their names are never reused); the next run prepares afresh.
        m_prepared.clear();
    }
    m_preparing.clear();
    if (failure)
        throw *failure;
    return results;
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
