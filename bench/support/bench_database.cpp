/*
 * Opens libpq connections to the local test backend and counts the buffers a statement touches
 * from the server's own EXPLAIN output. A failed connection or statement is thrown with libpq's
 * message.
 */
#include "bench_database.h"

#include "support/backend/local_backend.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <string>

namespace hl::bench {

Database openDatabase()
{
    Database connection(PQconnectdb(hl::test::LocalBackend::instance().connectionInfo().constData()));
    // PQconnectdb hands back an object even when it fails; the message is read from it before the
    // throw unwinds and closes it.
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot reach the test cluster: ") +
                                 PQerrorMessage(connection.get()));
    return connection;
}

PGconn *sharedDatabase()
{
    // Opened on the first call; if that throws, the static stays unset and the next call tries
    // again.
    static const Database connection = openDatabase();
    return connection.get();
}

double sharedBuffers(PGconn *connection, const char *sql, int count, const char *const *values)
{
    // ANALYZE really runs the statement, so one that writes does change the data.
    const QByteArray explain = QByteArray("explain (analyze, buffers, format json) ") + sql;
    std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, explain.constData(), count, nullptr, values, nullptr, nullptr, 0), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    const QJsonObject top = QJsonDocument::fromJson(PQgetvalue(result.get(), 0, 0)).array().first().toObject();
    double buffers = 0;
    // The top plan node's counts already include its children, so no walk down the tree is needed.
    // A missing part adds 0: hits 12 and reads 3 in the plan with 5 planning hits give 20.
    for (const QString &part : {QStringLiteral("Plan"), QStringLiteral("Planning")}) {
        const QJsonObject counts = top.value(part).toObject();
        buffers += counts.value(QStringLiteral("Shared Hit Blocks")).toDouble() +
                   counts.value(QStringLiteral("Shared Read Blocks")).toDouble();
    }
    return buffers;
}

} // namespace hl::bench
