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

Transaction::Transaction(ConnectionPool &pool, Access access) : m_lease(pool.acquire()), m_open(true)
{
    m_opening.push_back(
        {access == Access::ReadOnly ? QByteArrayLiteral("begin read only") : QByteArrayLiteral("begin"), {}});
}

Transaction::Transaction(ConnectionPool &pool, const Caller &caller, Access access,
                         const RequestInfo &request)
    : Transaction(pool, access)
{
    if (!isRequestRole(caller.role))
        throw DatabaseError(QStringLiteral("42501"),
                            QStringLiteral("permission denied to set role \"%1\"").arg(caller.role));
    m_opening.push_back(
        {QByteArrayLiteral("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                           "set_config('request.jwt.claim.sub', $3, true), "
                           "set_config('request.jwt.claim.role', $1, true), "
                           "set_config('request.method', $4, true), set_config('request.path', $5, true)"),
         {caller.role, caller.claimsJson(), caller.userId(), request.method, request.path},
         true});
}

Transaction Transaction::asSystem(ConnectionPool &pool, Access access)
{
    return Transaction(pool, access);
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
    m_opening.clear();
    statement.reuse = true;
    batch.push_back(std::move(statement));
    if (thenCommit)
        batch.push_back({QByteArrayLiteral("commit"), {}});
    return m_lease->execPipeline(batch);
}

PgResult Transaction::exec(const QByteArray &sql, const SqlParams &params)
{
    const size_t index = m_opening.size();
    std::vector<PgResult> results = run({sql, params}, false);
    return std::move(results.at(index));
}

PgResult Transaction::execAndCommit(const QByteArray &sql, const SqlParams &params)
{
    const size_t index = m_opening.size();
    std::vector<PgResult> results = run({sql, params}, true);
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
