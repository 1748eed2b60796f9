#pragma once

#include "db/async_connection_pool.h"
#include "db/transaction_opening.h"

#include <QByteArray>

#include <QCoroTask>

#include <vector>

namespace hl::localbackend {

// One database transaction as a caller, on the event-loop thread (see transaction_opening.h for
// what the opening sets). Left without commit it is rolled back when its connection goes back to
// the pool.
class AsyncTransaction
{
public:
    // Throws DatabaseError for a role no token may name.
    AsyncTransaction(AsyncConnectionPool::Lease lease, const Caller &caller, TransactionAccess access,
                     const TransactionRequest &request);

    // The first statement goes out together with BEGIN and the caller's settings: one round trip.
    QCoro::Task<PgResult> exec(QByteArray sql, SqlParams params);
    // BEGIN, settings, the statement and COMMIT in one round trip, for a transaction of one statement.
    QCoro::Task<PgResult> execAndCommit(QByteArray sql, SqlParams params);
    QCoro::Task<void> commit();
    // The raw handle, for work that needs no round trip (quoting identifiers).
    PGconn *handle() { return m_lease->connection().handle(); }

private:
    QCoro::Task<PgResult> run(PgConnection::Statement statement, bool thenCommit);

    AsyncConnectionPool::Lease m_lease;
    std::vector<PgConnection::Statement> m_opening; // until the first statement goes out
};

} // namespace hl::localbackend
