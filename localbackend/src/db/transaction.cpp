/*
 * Holds BEGIN and the settings back in m_opening until the first statement, then sends them in one
 * pipeline with it. For an object that never ran anything, commit() and the destructor therefore
 * send nothing. m_open tells the destructor whether a rollback may still be due.
 */
#include "db/transaction.h"

#include "db/database_error.h"

namespace hl::localbackend {

Transaction::Transaction(ConnectionPool &pool, std::vector<PgConnection::Statement> opening)
    : m_lease(pool.acquire()), m_opening(std::move(opening)), m_open(true)
{
}

// The opening is built before the pool is asked, so a refused role throws without taking a
// connection.
Transaction::Transaction(ConnectionPool &pool, const Caller &caller, Access access,
                         const RequestInfo &request)
    : Transaction(pool, callerTransactionOpening(access, caller, request))
{
}

Transaction Transaction::asSystem(ConnectionPool &pool, Access access)
{
    return Transaction(pool, systemTransactionOpening(access));
}

Transaction::Transaction(Transaction &&other) noexcept
    : m_lease(std::move(other.m_lease))
    , m_opening(std::move(other.m_opening))
    , m_open(std::exchange(other.m_open, false))
{
}

Transaction::~Transaction()
{
    if (!m_open || !m_opening.empty())
        return; // nothing was sent, nothing to undo
    try {
        m_lease->exec(QByteArrayLiteral("rollback"));
    } catch (const DatabaseError &) {
        // The connection is then not idle and the pool drops it.
    }
}

std::vector<PgResult> Transaction::run(PgConnection::Statement statement, bool thenCommit)
{
    std::vector<PgConnection::Statement> batch = std::move(m_opening);
    // Emptied before sending, so that a pipeline that throws is followed by a rollback in the
    // destructor.
    m_opening.clear();
    statement.reuse = true;
    batch.push_back(std::move(statement));
    if (thenCommit)
        batch.push_back({QByteArrayLiteral("commit"), {}});
    return m_lease->execPipeline(batch);
}

PgResult Transaction::exec(const QByteArray &sql, const SqlParams &params)
{
    // With BEGIN and a caller's settings waiting the index is 2, the place after theirs; on later
    // calls it is 0.
    const size_t index = m_opening.size();
    std::vector<PgResult> results = run({sql, params}, false);
    return std::move(results.at(index));
}

PgResult Transaction::execAndCommit(const QByteArray &sql, const SqlParams &params)
{
    const size_t index = m_opening.size();
    std::vector<PgResult> results = run({sql, params}, true);
    // Reached only when the pipeline succeeded; after a throw m_open stays true and the destructor
    // rolls back.
    m_open = false;
    return std::move(results.at(index));
}

PgConnection &Transaction::connection()
{
    if (!m_opening.empty()) {
        const std::vector<PgConnection::Statement> opening = std::move(m_opening);
        m_opening.clear();
        m_lease->execPipeline(opening);
    }
    return m_lease.connection();
}

void Transaction::commit()
{
    m_open = false;
    if (m_opening.empty())
        m_lease->exec(QByteArrayLiteral("commit"));
}

} // namespace hl::localbackend
