#pragma once

#include "db/async_connection_pool.h"
#include "db/transaction_opening.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <vector>

namespace hl::localbackend {

// One database transaction as a caller, on the event-loop thread (see transaction_opening.h for
// what the opening sets). Left without commit it is rolled back when its connection goes back to
// the pool. A transaction of TransactionSpan::OneStatement takes execAndCommit() once and nothing
// else.
class AsyncTransaction
{
public:
    // Throws DatabaseError for a role no token may name.
    AsyncTransaction(AsyncConnectionPool::Lease lease, const Caller &caller, TransactionAccess access,
                     const TransactionRequest &request, TransactionSpan span = TransactionSpan::UntilCommit);

    // The first statement goes out together with BEGIN and the caller's settings: one round trip.
    QCoro::Task<PgResult> exec(QByteArray sql, SqlParams params);
    // The opening, the statement and the end of the transaction in one round trip.
    QCoro::Task<PgResult> execAndCommit(QByteArray sql, SqlParams params);
    QCoro::Task<void> commit();
    // The raw handle, for work that needs no round trip (quoting identifiers).
    PGconn *handle() { return m_lease->connection().handle(); }

private:
    QCoro::Task<PgResult> run(PgConnection::Statement statement, bool thenCommit);

    AsyncConnectionPool::Lease m_lease;
    TransactionSpan m_span;
    std::vector<PgConnection::Statement> m_opening; // until the first statement goes out
    RoleTimeouts *m_roleTimeouts;
    QString m_learnsTimeoutOf; // the role whose limit the opening reads from the catalog
};

} // namespace hl::localbackend
