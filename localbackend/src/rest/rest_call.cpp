#include "rest/rest_call.h"

namespace hl::localbackend::rest {

QCoro::Task<AsyncTransaction> beginTransaction(const RestCall &call, TransactionAccess access)
{
    QCoro::Task<AsyncConnectionPool::Lease> acquiring = call.connections.acquire();
    AsyncConnectionPool::Lease lease = co_await acquiring;
    co_return AsyncTransaction(std::move(lease), call.caller, access,
                               {call.request.method, call.request.path.toUtf8()});
}

} // namespace hl::localbackend::rest
