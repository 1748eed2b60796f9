/*
 * Runs statements as a caller and holds the opening statements back until the first real
 * statement, so that both travel in one pipeline. The constructor only builds the opening; run()
 * sends it once, and later calls send their statement alone.
 */
#include "db/async_transaction.h"

#include <utility>

namespace hl::localbackend {

AsyncTransaction::AsyncTransaction(AsyncConnectionPool::Lease lease, const Caller &caller,
                                   TransactionAccess access, const TransactionRequest &request,
                                   TransactionSpan span)
    : m_lease(std::move(lease)), m_span(span), m_roleTimeouts(request.roleTimeouts)
{
    std::optional<QByteArray> knownTimeout;
    if (m_roleTimeouts) {
        knownTimeout = m_roleTimeouts->known(caller.role);
        // With no limit known for the role, the opening reads it from the catalog, and run() picks
        // it out of the answers.
        if (!knownTimeout)
            m_learnsTimeoutOf = caller.role;
    }
    m_opening = callerTransactionOpening(access, caller, request, span, m_lease->databaseOid(), knownTimeout);
}

QCoro::Task<PgResult> AsyncTransaction::run(PgConnection::Statement statement, bool thenCommit)
{
    std::vector<PgConnection::Statement> batch = std::move(m_opening);
    // A moved-from vector need not be empty, and commit() takes an empty opening as the sign that
    // something was sent.
    m_opening.clear();
    const QString learnsTimeoutOf = std::exchange(m_learnsTimeoutOf, QString());
    // Results come back in batch order: after an opening of two statements the caller's result is
    // at index 2, and the role's limit, read by the opening's last statement, at index 1.
    const size_t index = batch.size();
    statement.reuse = true;
    batch.push_back(std::move(statement));
    // One statement's transaction ends with the pipeline's sync.
    if (thenCommit && m_span == TransactionSpan::UntilCommit)
        batch.push_back({QByteArrayLiteral("commit"), {}});
    QCoro::Task<std::vector<PgResult>> running = m_lease->execPipeline(std::move(batch));
    std::vector<PgResult> results = co_await running;
    // A failed batch throws at the await above, so only a limit that was really read is
    // remembered.
    if (!learnsTimeoutOf.isEmpty())
        m_roleTimeouts->remember(learnsTimeoutOf, results.at(index - 1).bytes(0, 0));
    co_return std::move(results.at(index));
}

// Handed on rather than awaited: a coroutine in between would cost every statement its frame.
QCoro::Task<PgResult> AsyncTransaction::exec(QByteArray sql, SqlParams params)
{
    return run({std::move(sql), std::move(params)}, false);
}

QCoro::Task<PgResult> AsyncTransaction::execAndCommit(QByteArray sql, SqlParams params)
{
    return run({std::move(sql), std::move(params)}, true);
}

QCoro::Task<void> AsyncTransaction::commit()
{
    if (!m_opening.empty())
        co_return; // nothing was sent, nothing to keep
    QCoro::Task<std::vector<PgResult>> committing =
        m_lease->execPipeline({PgConnection::Statement{QByteArrayLiteral("commit"), {}}});
    co_await committing;
}

} // namespace hl::localbackend
