#pragma once

#include "db/database_error.h"
#include "db/pg_result.h"
#include "db/sql_params.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>

#include <optional>
#include <vector>

#include <libpq-fe.h>

namespace hl::localbackend {

// One libpq connection. Every failure is thrown as a DatabaseError.
class PgConnection
{
public:
    explicit PgConnection(const QByteArray &connectionInfo);
    // Takes over a handle that has finished connecting.
    explicit PgConnection(PGconn *connected);
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;
    ~PgConnection();

    struct Statement
    {
        QByteArray sql;
        SqlParams params;
        // Keep the statement prepared on this connection, so that the next run of the same text
        // skips parsing and (after a few runs) planning. For parameterised texts that recur.
        bool reuse = false;
    };

    // One statement, values bound as parameters ($1, $2, ...).
    PgResult exec(const QByteArray &sql, const SqlParams &params = {});
    // Several statements sent at once and answered in one round trip (libpq's pipeline mode). The
    // first failure is thrown; the statements after it are not run.
    std::vector<PgResult> execPipeline(const std::vector<Statement> &statements);
    // A pipeline in steps, for a caller that waits for the socket in its own event loop:
    // startPipeline queues the statements and the sync, readPipeline takes the results that have
    // arrived (never waiting) and says whether the last is in, finishPipeline leaves pipeline mode
    // and throws the first failure.
    class Pipeline
    {
        friend class PgConnection;

    public:
        // Every result is in (or the pipeline failed before any could come).
        bool done() const { return m_done; }

    private:
        QVarLengthArray<bool, 8> m_preparations; // per expected result: the PREPARE of a kept statement
        size_t m_received = 0;
        std::vector<PgResult> m_results;
        std::optional<DatabaseError> m_failure;
        bool m_done = false;
    };
    Pipeline startPipeline(const std::vector<Statement> &statements);
    bool readPipeline(Pipeline &pipeline);
    std::vector<PgResult> finishPipeline(Pipeline &pipeline);

    // Several statements without parameters: only for trusted SQL (schema files), never request input.
    PgResult execScript(const QByteArray &sql);

    // Connected and outside any transaction: fit to hand to the next user.
    bool isReusable() const;
    // For an idle connection: false once the server has ended it (a cluster restart, an
    // administrator's termination), so that it is not handed out dead.
    bool isAlive() const;
    PGconn *handle() const { return m_connection; }
    // What libpq last said went wrong with the connection, as a "connection failure" (08006).
    DatabaseError connectionFailure() const;
    // Why connecting failed, as 08001, worded for whoever made the request: libpq's reason without
    // the server's address (the path of the cluster's socket).
    DatabaseError connectingFailure() const;

private:
    PgResult check(PGresult *result);
    // Queues the statement; returns how many results it will yield (2 when it is prepared first),
    // or 0 when libpq refused to queue it.
    int send(const Statement &statement);

    PGconn *m_connection = nullptr;
    QHash<QByteArray, QByteArray> m_prepared; // text -> statement name
    QHash<QByteArray, QByteArray> m_preparing;
    int m_statementNames = 0;
};

} // namespace hl::localbackend
