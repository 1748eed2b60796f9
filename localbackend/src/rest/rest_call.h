#pragma once

#include "core/caller.h"
#include "db/async_connection_pool.h"
#include "db/async_transaction.h"
#include "db/role_timeouts.h"
#include "http/http_request.h"
#include "rest/preferences.h"
#include "rest/schema_snapshot.h"

#include <QCoroTask>

#include <optional>

namespace hl::localbackend::rest {

// Everything one REST request carries into an endpoint.
struct RestCall
{
    const HttpRequest &request;
    AsyncConnectionPool &connections;
    RoleTimeouts &roleTimeouts; // the limits of the request roles, as last read
    const SchemaSnapshot &schema;
    Caller caller;
    Preferences preferences;
    bool singular = false; // Accept: application/vnd.pgrst.object+json
    qint64 maxRows = 0;    // the most rows a read answers with

    bool anonymous() const { return caller.isAnonymous(); }
    // The rows a read may return: what the client asked for, never more than the cap.
    qint64 rowLimit(std::optional<qint64> asked) const { return asked ? qMin(*asked, maxRows) : maxRows; }
};

// A transaction as the call's caller, on a connection from the pool (waiting for one if need be).
QCoro::Task<AsyncTransaction> beginTransaction(const RestCall &call, TransactionAccess access,
                                               TransactionSpan span = TransactionSpan::UntilCommit);
// Commits, unless the call asked for `Prefer: tx=rollback` (the transaction then rolls back when it
// goes).
QCoro::Task<void> endTransaction(const RestCall &call, AsyncTransaction &transaction);

} // namespace hl::localbackend::rest
