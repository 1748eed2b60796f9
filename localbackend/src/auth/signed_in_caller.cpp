/*
 * Turns the bearer token of a request into a user id and session id, or throws the refusal that
 * fits. The token itself is checked first, then its role and subject, and last the database,
 * because a signed token stays valid after its user or session is gone. The lookups only read, in
 * the transaction the caller passes in, so the caller can go on working in it.
 */
#include "auth/signed_in_caller.h"

#include "auth/auth_refusal.h"
#include "db/transaction.h"
#include "http/bearer_token.h"

namespace hl::localbackend {

namespace {

AuthRefusal badJwt(const QString &why)
{
    return AuthRefusal(403, QStringLiteral("bad_jwt"),
                       QStringLiteral("invalid JWT: unable to parse or verify signature, ") + why);
}

} // namespace

SignedInCaller SignedInCaller::authenticate(const HttpRequest &request, const JwtCodec &codec,
                                            Transaction &transaction)
{
    // Looked at before the token is parsed, so that a missing token gets 401 while an unusable one
    // gets 403.
    const QByteArray authorization = request.header("authorization").trimmed();
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw AuthRefusal(401, QStringLiteral("no_authorization"),
                          QStringLiteral("This endpoint requires a valid Bearer token"));
    const BearerToken bearer = BearerToken::from(request, codec);
    // Has to come before the general test below, which would report an expired token as malformed.
    if (bearer.state == BearerToken::State::Expired)
        throw badJwt(QStringLiteral("token has invalid claims: token is expired"));
    if (bearer.state != BearerToken::State::Valid)
        throw badJwt(QStringLiteral("token is malformed or its signature is invalid"));

    SignedInCaller caller{bearer.caller.userId(),
                          bearer.caller.claims.value(QStringLiteral("session_id")).toString()};
    // The project keys are valid tokens too, but they name no user.
    if (caller.userId.isEmpty() || bearer.caller.role != QLatin1String("authenticated"))
        throw AuthRefusal(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    const PgResult user = transaction.exec("select 1 from auth.users where id = $1::uuid", {caller.userId});
    if (user.rowCount() == 0)
        throw AuthRefusal(404, QStringLiteral("user_not_found"),
                          QStringLiteral("User from sub claim in JWT does not exist"));
    // A token without a session claim names no session to check, as with the hosted service.
    if (!caller.sessionId.isEmpty()) {
        // The user is part of the condition, so a session id that belongs to another user counts
        // as not existing.
        const PgResult session =
            transaction.exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                             {caller.sessionId, caller.userId});
        if (session.rowCount() == 0)
            throw AuthRefusal(403, QStringLiteral("session_not_found"),
                              QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
    return caller;
}

} // namespace hl::localbackend
