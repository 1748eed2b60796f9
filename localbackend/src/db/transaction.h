#pragma once

#include "core/caller.h"
#include "db/connection_pool.h"
#include "db/transaction_opening.h"

#include <QByteArray>

namespace hl::localbackend {

// One database transaction on a leased connection, rolled back unless commit() was reached; for
// code on worker threads, which may block. As a caller, the schema's policies decide (see
// transaction_opening.h); as the system, the gateway's own superuser rights, for services that
// keep their own tables (auth, storage metadata, change log).
class Transaction
{
public:
    using Access = TransactionAccess;
    using RequestInfo = TransactionRequest;

    Transaction(ConnectionPool &pool, const Caller &caller, Access access = Access::ReadWrite,
                const RequestInfo &request = {});
    static Transaction asSystem(ConnectionPool &pool, Access access = Access::ReadWrite);

    Transaction(Transaction &&other) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    Transaction &operator=(Transaction &&) = delete;
    ~Transaction();

    // The first statement goes out together with BEGIN and the caller's settings: one round trip.
    PgResult exec(const QByteArray &sql, const SqlParams &params = {});
    // BEGIN, settings, the statement and COMMIT in one round trip, for a transaction of one statement.
    PgResult execAndCommit(const QByteArray &sql, const SqlParams &params = {});
    void commit();
    // The connection, inside the transaction (it is begun first if nothing ran yet).
    PgConnection &connection();
    // The raw handle, for work that needs no transaction (quoting identifiers).
    PGconn *handle() { return m_lease.connection().handle(); }

private:
    Transaction(ConnectionPool &pool, std::vector<PgConnection::Statement> opening);
    std::vector<PgResult> run(PgConnection::Statement statement, bool thenCommit);

    ConnectionPool::Lease m_lease;
    std::vector<PgConnection::Statement> m_opening; // BEGIN and settings, until the first statement
    bool m_open = false;
};

} // namespace hl::localbackend
