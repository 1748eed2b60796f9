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

// The `statement_timeout` that `alter role <$1> [in database ...] set` gave the role, null when
// none: its value in this database ($6, the database's oid; looked up when null) before the one for
// every database (0). One scan of the catalog reads both, each read of it costing more than the
// string work. Each array of settings is searched as one string with plain string functions:
// unnesting it or matching a pattern cost more.
QByteArray roleTimeoutExpression()
{
    return QByteArrayLiteral(
        "(select nullif(split_part(substr(s.c, strpos(s.c, E'\\nstatement_timeout=') + 19), E'\\n', 1), '') "
        "from (select d.setdatabase, E'\\n' || array_to_string(d.setconfig, E'\\n') as c "
        "from pg_catalog.pg_db_role_setting d where d.setrole = pg_catalog.to_regrole($1) "
        "and d.setdatabase in (0, coalesce($6::oid, "
        "(select oid from pg_catalog.pg_database where datname = current_database())))) as s "
        "where strpos(s.c, E'\\nstatement_timeout=') > 0 order by s.setdatabase desc limit 1)");
}

// Where the caller's settings take the role's time limit from.
enum class TimeoutSource { None, Catalog, Given };

// The caller's settings, in one statement with the role's time limit when it is wanted: a statement
// runs under the limit in force when it starts, so the limit set here holds for every statement
// after this one, and each statement less is a parse, a bind and a reply less per request. The
// limit comes first, read before the role changes, and so is the first column of the answer. The
// other settings are counted into one small column rather than each echoed back in its own (the
// claims among them): an answer of two columns is a good part cheaper to describe, send and read.
// All of a function's arguments are evaluated, in order, so counting them still sets each one.
QByteArray callerSettings(bool readOnly, TimeoutSource timeout)
{
    QByteArray settings = QByteArrayLiteral("select ");
    if (timeout == TimeoutSource::Catalog) {
        // The role's value, else the server's.
        settings += QByteArrayLiteral("set_config('statement_timeout', coalesce(") + roleTimeoutExpression() +
                    ", current_setting('statement_timeout')), true), ";
    } else if (timeout == TimeoutSource::Given) {
        settings += QByteArrayLiteral("set_config('statement_timeout', $6, true), ");
    }
    settings += QByteArrayLiteral("num_nonnulls(");
    // Only ever from read-write to read-only, which the server allows at any point of a transaction.
    if (readOnly)
        settings += QByteArrayLiteral("set_config('transaction_read_only', 'on', true), ");
    settings += QByteArrayLiteral(
        "set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
        "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $1, true), "
        "set_config('request.method', $4, true), set_config('request.path', $5, true))");
    return settings;
}

} // namespace

std::vector<PgConnection::Statement> systemTransactionOpening(TransactionAccess access)
{
    return {{access == TransactionAccess::ReadOnly ? QByteArrayLiteral("begin read only")
                                                   : QByteArrayLiteral("begin"),
             {}}};
}

std::vector<PgConnection::Statement>
callerTransactionOpening(TransactionAccess access, const Caller &caller, const TransactionRequest &request,
                         TransactionSpan span, const QByteArray &databaseOid,
                         const std::optional<QByteArray> &knownRoleTimeout)
{
    if (!isRequestRole(caller.role))
        throw DatabaseError(QStringLiteral("42501"),
                            QStringLiteral("permission denied to set role \"%1\"").arg(caller.role));
    std::vector<PgConnection::Statement> opening;
    // Room for BEGIN, the settings, the first statement and COMMIT: the batch grows no further.
    opening.reserve(4);
    if (span == TransactionSpan::UntilCommit)
        opening.push_back(systemTransactionOpening(access).front());
    // Made once: the text is the same for every caller.
    static const QByteArray texts[2][3] = {
        {callerSettings(false, TimeoutSource::None), callerSettings(false, TimeoutSource::Catalog),
         callerSettings(false, TimeoutSource::Given)},
        {callerSettings(true, TimeoutSource::None), callerSettings(true, TimeoutSource::Catalog),
         callerSettings(true, TimeoutSource::Given)}};
    const bool readOnlyInSettings =
        span == TransactionSpan::OneStatement && access == TransactionAccess::ReadOnly;
    const TimeoutSource timeout = !request.roleTimeouts ? TimeoutSource::None
                                  : knownRoleTimeout    ? TimeoutSource::Given
                                                        : TimeoutSource::Catalog;
    SqlParams params;
    params.reserve(6);
    params << caller.role << caller.claimsJson() << caller.userId() << request.method << request.path;
    if (timeout == TimeoutSource::Given)
        params.append(*knownRoleTimeout);
    else if (timeout == TimeoutSource::Catalog)
        params.append(databaseOid.isEmpty() ? QVariant() : QVariant(databaseOid));
    opening.push_back({texts[readOnlyInSettings][int(timeout)], std::move(params), true});
    return opening;
}

} // namespace hl::localbackend
