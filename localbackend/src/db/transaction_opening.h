#pragma once

#include "core/caller.h"
#include "db/pg_connection.h"
#include "db/role_timeouts.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace hl::localbackend {

enum class TransactionAccess { ReadWrite, ReadOnly };

// How far a transaction reaches. The server runs the statements of one pipeline (up to its sync)
// as one transaction of their own and commits it at the sync, so a transaction of one statement
// needs neither BEGIN nor COMMIT: two statements less to parse, run and answer.
enum class TransactionSpan {
    UntilCommit,  // BEGIN, then as many round trips as it takes, then COMMIT
    OneStatement, // the settings and one statement, in one pipeline
};

// What the policies may read about the request (`request.method`, `request.path`).
struct TransactionRequest
{
    QByteArray method;
    QByteArray path;
    // When set, the caller's role brings its own `statement_timeout` (`alter role ... set`), as on
    // the hosted REST service: a role's settings would apply only at login, and the connection
    // logged in as the gateway, so the transaction sets the role's value itself, read from the
    // catalog unless these know it. The value read is then the first column of the settings'
    // answer (the opening's last statement), for the transaction to remember here.
    RoleTimeouts *roleTimeouts = nullptr;
};

// The statements that open a transaction: BEGIN (for a transaction of one statement, read-only is
// set with the settings instead), and for a caller `SET LOCAL ROLE <role>` with the request's
// claims in `request.jwt.claims` (plus `request.jwt.claim.sub` / `.role`), so the schema's policies
// decide what the statements after them may see and change. They go out together with the
// transaction's first statement, in one round trip.
std::vector<PgConnection::Statement> systemTransactionOpening(TransactionAccess access);
// Throws DatabaseError (42501) for a role no token may name. `databaseOid`, the oid of the
// connection's database when known, spares reading the role's time limit one lookup;
// `knownRoleTimeout`, the limit itself as read shortly before, spares the catalog altogether.
std::vector<PgConnection::Statement>
callerTransactionOpening(TransactionAccess access, const Caller &caller, const TransactionRequest &request,
                         TransactionSpan span = TransactionSpan::UntilCommit,
                         const QByteArray &databaseOid = {},
                         const std::optional<QByteArray> &knownRoleTimeout = {});

} // namespace hl::localbackend
