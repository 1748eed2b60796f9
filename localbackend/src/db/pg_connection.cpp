/*
 * Wraps one libpq connection and turns its results and failures into PgResult and DatabaseError. A
 * batch goes through startPipeline(), then readPipeline() until it returns true, then
 * finishPipeline(); execPipeline() drives these steps with a blocking poll, and an event loop can
 * drive them too. Statements marked for reuse are prepared under a name, which m_preparing holds
 * during the batch and m_prepared takes over once the whole batch has succeeded.
 */
#include "db/pg_connection.h"

#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <utility>
#include <vector>

#include <poll.h>

namespace hl::localbackend {

namespace {

QString field(const PGresult *result, int code)
{
    // libpq returns a null pointer for a field that is absent, which becomes an empty string here.
    return QString::fromUtf8(PQresultErrorField(result, code));
}

// Notices (skipped IF EXISTS drops and the like) are no news for anyone reading the console.
void silenceNotices(PGconn *connection)
{
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
}

// libpq says "connection to server on socket "<path>" failed: <reason>", the reason sometimes
// followed by lines of advice, and a refusal by the server starts with its severity.
QString connectingReason(const char *libpqMessage)
{
    static const QRegularExpression address(QStringLiteral("^connection to server .*? failed: "));
    static const QRegularExpression severity(QStringLiteral("^FATAL:\\s+"));
    QString reason = QString::fromUtf8(libpqMessage).trimmed();
    // The address goes first, since the severity leads the text only after that: "connection to
    // server on socket "x" failed: FATAL:  too many clients" ends as "too many clients".
    reason.remove(address);
    reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    reason.remove(severity);
    return reason;
}

} // namespace

PgConnection::PgConnection(const QByteArray &connectionInfo)
    : m_connection(PQconnectdb(connectionInfo.constData()))
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // Built before PQfinish, because the error text belongs to the connection being freed. The
        // destructor does not run when a constructor throws, so the handle is released here.
        const DatabaseError failure = connectingFailure();
        PQfinish(m_connection);
        m_connection = nullptr;
        throw failure;
    }
    silenceNotices(m_connection);
}

// Takes over the handle, which may still be connecting, as it is in AsyncConnection::open(); its
// status is therefore not checked here.
PgConnection::PgConnection(PGconn *connected) : m_connection(connected)
{
    silenceNotices(m_connection);
}

PgConnection::~PgConnection()
{
    PQfinish(m_connection);
}

namespace {

// Enough for every query shape a running app sends; beyond it statements simply run unprepared.
constexpr int maxPreparedStatements = 1000;

// The pointers lead into values, so this object has to live until the libpq call returns. A
// missing value becomes a null pointer, which libpq sends as SQL NULL.
struct EncodedParams
{
    EncodedSqlParams values;
    QVarLengthArray<const char *, 8> pointers;
    QVarLengthArray<int, 8> lengths;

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

// Queues one statement and returns how many results it will bring: 1 for the query alone, 2 when a
// prepare goes ahead of it, 0 when libpq refused it.
int PgConnection::send(const Statement &statement)
{
    const EncodedParams encoded(statement.params);
    if (!statement.reuse)
        return PQsendQueryParams(m_connection, statement.sql.constData(), int(encoded.pointers.size()),
                                 nullptr, encoded.pointers.data(), encoded.lengths.data(), nullptr, 0) == 1
                   ? 1
                   : 0;
    int results = 1;
    const auto kept = m_prepared.constFind(statement.sql);
    // Looks among the names of earlier batches, then among those of this one, so a statement
    // repeated within a batch is prepared once.
    QByteArray name = kept != m_prepared.constEnd() ? *kept : m_preparing.value(statement.sql);
    // At the limit, statements that already have a name go on using it; only new ones are sent
    // unprepared.
    if (name.isEmpty() && m_prepared.size() >= maxPreparedStatements)
        return PQsendQueryParams(m_connection, statement.sql.constData(), int(encoded.pointers.size()),
                                 nullptr, encoded.pointers.data(), encoded.lengths.data(), nullptr, 0) == 1
                   ? 1
                   : 0;
    if (name.isEmpty()) {
        // The counter never goes back, so a name left on the server by a failed batch cannot clash
        // with a new one.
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

PgConnection::Pipeline PgConnection::startPipeline(const std::vector<Statement> &statements)
{
    if (PQenterPipelineMode(m_connection) != 1)
        throw connectionFailure();
    m_preparing.clear();
    Pipeline pipeline;
    pipeline.m_results.reserve(statements.size());
    for (const Statement &statement : statements) {
        const int results = send(statement);
        if (results == 0) {
            // Kept rather than thrown, so that finishPipeline() can leave pipeline mode before it
            // throws.
            pipeline.m_failure = connectionFailure();
            pipeline.m_done = true;
            return pipeline;
        }
        // One flag for each expected result. A plain statement followed by a newly prepared one
        // and an already prepared one gives false, true, false, false.
        if (results == 2)
            pipeline.m_preparations.push_back(true);
        pipeline.m_preparations.push_back(false);
    }
    if (PQpipelineSync(m_connection) != 1) {
        pipeline.m_failure = connectionFailure();
        pipeline.m_done = true;
    }
    return pipeline;
}

bool PgConnection::readPipeline(Pipeline &pipeline)
{
    if (!pipeline.m_done && PQconsumeInput(m_connection) != 1) {
        pipeline.m_failure = connectionFailure();
        pipeline.m_done = true;
    }
    // Every result is read up to the sync, whatever failed, so the connection leaves pipeline mode
    // in order; the first failure is kept for finishPipeline.
    bool endOfStatement = false;
    // PQgetResult would block while libpq is busy; the loop stops instead and the caller waits for
    // more input.
    while (!pipeline.m_done && !PQisBusy(m_connection)) {
        PGresult *raw = PQgetResult(m_connection);
        if (!raw) {
            // One NULL closes each statement's results; a second in a row means nothing more comes.
            if (std::exchange(endOfStatement, true) || PQstatus(m_connection) == CONNECTION_BAD) {
                if (!pipeline.m_failure)
                    pipeline.m_failure = connectionFailure();
                pipeline.m_done = true;
            }
            continue;
        }
        endOfStatement = false;
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(raw);
            pipeline.m_done = true;
            break;
        }
        // Aborted results are counted as well, which keeps the slot in step with the flags in
        // m_preparations.
        const size_t slot = pipeline.m_received++;
        // After a failure the server skips the remaining statements up to the sync; their results
        // carry no error of their own.
        if (status == PGRES_PIPELINE_ABORTED) {
            PQclear(raw);
            continue;
        }
        try {
            PgResult result = check(raw);
            // The answer to a prepare is left out, so the caller gets one result per statement:
            // the four flags false, true, false, false leave three.
            if (slot >= size_t(pipeline.m_preparations.size()) || !pipeline.m_preparations[qsizetype(slot)])
                pipeline.m_results.push_back(std::move(result));
        } catch (const DatabaseError &error) {
            if (!pipeline.m_failure)
                pipeline.m_failure = error;
        }
    }
    return pipeline.m_done;
}

std::vector<PgResult> PgConnection::finishPipeline(Pipeline &pipeline)
{
    PQexitPipelineMode(m_connection);
    if (!pipeline.m_failure) {
        // Names are kept only when the whole batch succeeded. After a failure even a statement
        // that was prepared gets a new name on its next run.
        for (auto it = m_preparing.cbegin(); it != m_preparing.cend(); ++it)
            m_prepared.insert(it.key(), it.value());
    } else if (pipeline.m_failure->sqlState() == QLatin1String("0A000")) {
        // "cached plan must not change result type": a table changed under a kept statement.
        // Forget them all (their names are never reused); the next run prepares afresh.
        m_prepared.clear();
    }
    m_preparing.clear();
    if (pipeline.m_failure)
        throw *pipeline.m_failure;
    return std::move(pipeline.m_results);
}

std::vector<PgResult> PgConnection::execPipeline(const std::vector<Statement> &statements)
{
    Pipeline pipeline = startPipeline(statements);
    while (!readPipeline(pipeline)) {
        pollfd socket{PQsocket(m_connection), POLLIN, 0};
        // A signal that interrupts the wait only starts it again.
        while (::poll(&socket, 1, -1) < 0 && errno == EINTR) {
        }
    }
    return finishPipeline(pipeline);
}

// PQexec without parameters accepts several statements separated by semicolons and returns the
// result of the last one run; a failure stops the rest.
PgResult PgConnection::execScript(const QByteArray &sql)
{
    return check(PQexec(m_connection, sql.constData()));
}

bool PgConnection::isReusable() const
{
    // The idle state rules out an open transaction, a failed one and a command still running.
    return PQstatus(m_connection) == CONNECTION_OK && PQtransactionStatus(m_connection) == PQTRANS_IDLE;
}

bool PgConnection::isAlive() const
{
    // An idle connection has nothing to read. Input means the server is ending it: its farewell
    // message arrives first and the end of the stream a moment later.
    pollfd socket{PQsocket(m_connection), POLLIN, 0};
    // The zero timeout looks without waiting. A hang-up or socket error also makes poll return
    // something other than 0, so only a quiet socket passes.
    return PQstatus(m_connection) == CONNECTION_OK && ::poll(&socket, 1, 0) == 0;
}

DatabaseError PgConnection::connectionFailure() const
{
    return DatabaseError(QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_connection)).trimmed());
}

DatabaseError PgConnection::connectingFailure() const
{
    return DatabaseError(QStringLiteral("08001"), QStringLiteral("The database cannot be reached: %1")
                                                      .arg(connectingReason(PQerrorMessage(m_connection))));
}

// Returns the result of a successful or empty statement and throws for any other status. A null
// result means libpq could not produce one, so the connection's own error text is used.
PgResult PgConnection::check(PGresult *raw)
{
    PgResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    if (!raw)
        throw connectionFailure();
    QString sqlState = field(raw, PG_DIAG_SQLSTATE);
    QString message = field(raw, PG_DIAG_MESSAGE_PRIMARY);
    // Errors raised by libpq itself, such as a lost connection, carry no SQLSTATE and are reported
    // as a connection failure.
    if (sqlState.isEmpty())
        sqlState = QStringLiteral("08006");
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    // toInt() gives 0 for an absent position, the value DatabaseError uses for none.
    throw DatabaseError(sqlState, message, field(raw, PG_DIAG_MESSAGE_DETAIL),
                        field(raw, PG_DIAG_MESSAGE_HINT), field(raw, PG_DIAG_STATEMENT_POSITION).toInt());
}

} // namespace hl::localbackend
