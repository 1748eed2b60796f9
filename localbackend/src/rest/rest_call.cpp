/*
 * Opens a call's transaction by moving a leased pool connection into it, and ends it with a commit
 * or, for a requested rollback, with none.
 */
#include "rest/rest_call.h"

namespace hl::localbackend::rest {

QCoro::Task<AsyncTransaction> beginTransaction(const RestCall &call, TransactionAccess access,
                                               TransactionSpan span)
{
    // Both coroutines hold call by reference, so it must outlive their tasks.
    QCoro::Task<AsyncConnectionPool::Lease> acquiring = call.connections.acquire();
    AsyncConnectionPool::Lease lease = co_await acquiring;
    co_return AsyncTransaction(std::move(lease), call.caller, access,
                               {call.request.method, call.request.path.toUtf8(), &call.roleTimeouts}, span);
}

QCoro::Task<void> endTransaction(const RestCall &call, AsyncTransaction &transaction)
{
    if (call.preferences.rollback)
        co_return;
    QCoro::Task<void> committing = transaction.commit();
    co_await committing;
}

} // namespace hl::localbackend::rest
