#include "db/transaction.h"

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

Transaction::Transaction(ConnectionPool &pool, Access access) : m_lease(pool.acquire())
{
    m_lease->exec(access == Access::ReadOnly ? QByteArrayLiteral("begin read only")
                                             : QByteArrayLiteral("begin"));
    m_open = true;
}

Transaction::Transaction(ConnectionPool &pool, const Caller &caller, Access access,
                         const RequestInfo &request)
    : Transaction(pool, access)
{
    if (!isRequestRole(caller.role))
        throw DatabaseError(QStringLiteral("42501"),
                            QStringLiteral("permission denied to set role \"%1\"").arg(caller.role));
    exec(QByteArrayLiteral("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                           "set_config('request.jwt.claim.sub', $3, true), "
                           "set_config('request.jwt.claim.role', $1, true), "
                           "set_config('request.method', $4, true), set_config('request.path', $5, true)"),
         {caller.role, caller.claimsJson(), caller.userId(), request.method, request.path});
}

Transaction Transaction::asSystem(ConnectionPool &pool, Access access)
{
    return Transaction(pool, access);
}

Transaction::Transaction(Transaction &&other) noexcept
    : m_lease(std::move(other.m_lease)), m_open(std::exchange(other.m_open, false))
{
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_lease->exec(QByteArrayLiteral("rollback"));
    } catch (const DatabaseError &) {
        // The connection is then not idle and the pool drops it.
    }
}

PgResult Transaction::exec(const QByteArray &sql, const SqlParams &params)
{
    return m_lease->exec(sql, params);
}

void Transaction::commit()
{
    m_open = false;
    m_lease->exec(QByteArrayLiteral("commit"));
}

} // namespace hl::localbackend
