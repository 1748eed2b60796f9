/*
 * Deletes an account for a caller whose bearer token carries the service_role role. That check
 * comes before the body or the path is looked at, and the deletion is committed only when exactly
 * one row was removed.
 */
#include "auth/admin_routes.h"

#include "auth/auth_refusal.h"
#include "db/transaction.h"
#include "http/bearer_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace hl::localbackend {

namespace {

AuthRefusal userNotFound()
{
    return AuthRefusal(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
}

} // namespace

AdminRoutes::AdminRoutes(ConnectionPool &pool, const JwtCodec &codec) : m_pool(pool), m_codec(codec)
{
}

// Throws unless the caller may use the admin API. A missing Bearer scheme gives 401; a token that
// does not verify, or has another role, gives 403. The role is read only once the token's state is
// Valid.
void AdminRoutes::requireServiceRole(const HttpRequest &request) const
{
    const QByteArray authorization = request.header("authorization").trimmed();
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw AuthRefusal(401, QStringLiteral("no_authorization"),
                          QStringLiteral("This endpoint requires a valid Bearer token"));
    const BearerToken bearer = BearerToken::from(request, m_codec);
    if (bearer.state != BearerToken::State::Valid)
        throw AuthRefusal(403, QStringLiteral("bad_jwt"),
                          QStringLiteral("invalid JWT: unable to parse or verify signature"));
    if (bearer.caller.role != QLatin1String("service_role"))
        throw AuthRefusal(403, QStringLiteral("not_admin"), QStringLiteral("User not allowed"));
}

HttpResponse AdminRoutes::deleteUser(const HttpRequest &request) const
{
    // A body that is empty or not JSON parses to an empty object and so asks for no soft deletion.
    requireServiceRole(request);
    // Only the hard deletion is offered; a soft one asked for is not quietly made a hard one.
    if (QJsonDocument::fromJson(request.body).object().value(QLatin1String("should_soft_delete")).toBool())
        throw AuthRefusal::validationFailed(QStringLiteral("Soft deletion is not supported"));
    const QString userId = request.captures.value(0);
    // Text that is not a UUID gets the same 404 as an unknown id, and never reaches the ::uuid
    // cast, which would raise a database error.
    if (QUuid::fromString(userId).isNull())
        throw userNotFound();

    auto transaction = Transaction::asSystem(m_pool);
    if (transaction.exec("delete from auth.users where id = $1::uuid", {userId}).affectedRows() != 1)
        throw userNotFound();
    transaction.commit();
    return HttpResponse::json(200, QJsonObject{});
}

} // namespace hl::localbackend
