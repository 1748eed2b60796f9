#include "db/transaction_opening.h"

#include "db/database_error.h"

#include <QStringList>

namespace hl::localbackend {

namespace {

// The only roles a token may name. The gateway connects as a superuser, so a token claiming any
// other role (say "postgres") must never reach SET ROLE.
bool isRequestRole(const QString &role)
{
    static const QStringList roles{QStringLiteral("anon"), QStringLiteral("authenticated"),
                                   QStringLiteral("service_role")};
    return roles.contains(role);
}

} // namespace

std::vector<PgConnection::Statement> systemTransactionOpening(TransactionAccess access)
{
    return {{access == TransactionAccess::ReadOnly ? QByteArrayLiteral("begin read only")
                                                   : QByteArrayLiteral("begin"),
             {}}};
}

std::vector<PgConnection::Statement> callerTransactionOpening(TransactionAccess access, const Caller &caller,
                                                              const TransactionRequest &request)
{
    if (!isRequestRole(caller.role))
        throw DatabaseError(QStringLiteral("42501"),
                            QStringLiteral("permission denied to set role \"%1\"").arg(caller.role));
    std::vector<PgConnection::Statement> opening = systemTransactionOpening(access);
    // The caller's settings, in one statement with the role's time limit when it is wanted: a
    // statement runs under the limit in force when it starts, so the limit set here holds for every
    // statement after this one, and each statement less is a parse, a bind and a reply less per
    // request. The limit comes first, read before the role changes.
    QByteArray settings = QByteArrayLiteral("select ");
    if (request.roleTimeout) {
        settings += QByteArrayLiteral(
            "set_config('statement_timeout', coalesce((select substr(s.setting, 19) "
            "from pg_catalog.pg_db_role_setting d cross join unnest(d.setconfig) as s(setting) "
            "where d.setrole = (select oid from pg_catalog.pg_roles where rolname = $1) "
            "and d.setdatabase in (0, (select oid from pg_catalog.pg_database "
            "where datname = current_database())) "
            "and s.setting like 'statement\\_timeout=%' "
            "order by d.setdatabase desc limit 1), "
            "current_setting('statement_timeout')), true), ");
    }
    settings += QByteArrayLiteral(
        "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
        "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true), "
        "set_config('request.method', $4, true), set_config('request.path', $5, true)");
    opening.push_back(
        {settings, {caller.role, caller.claimsJson(), caller.userId(), request.method, request.path}, true});
    return opening;
}

} // namespace hl::localbackend
