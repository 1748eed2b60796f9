/*
 * Turns an access token into the identity a channel listens as. verify() lets the codec check the
 * token, derives the caller from its claims and accepts three roles. On refusal it returns nullopt
 * and fills *reason, which must not be null; on success *reason is left untouched.
 */
#include "realtime/realtime_identity.h"

#include "core/caller.h"
#include "jwt/jwt_codec.h"

#include <QStringList>

namespace hl::localbackend {

std::optional<RealtimeIdentity> RealtimeIdentity::verify(const JwtCodec &codec, const QByteArray &token,
                                                         QString *reason)
{
    const JwtCodec::Verified verified = codec.verify(token);
    switch (verified.failure) {
    case JwtCodec::Failure::None:
        break;
    case JwtCodec::Failure::Expired:
        *reason = QStringLiteral("InvalidJWTToken: Token has expired");
        return std::nullopt;
    // Both failures give the same message, so the client cannot tell them apart.
    case JwtCodec::Failure::Malformed:
    case JwtCodec::Failure::BadSignature:
        *reason = QStringLiteral("InvalidJWTToken: The token is not valid for this project");
        return std::nullopt;
    }
    const Caller caller = Caller::fromClaims(verified.claims);
    static const QStringList apiRoles{QStringLiteral("anon"), QStringLiteral("authenticated"),
                                      QStringLiteral("service_role")};
    if (!apiRoles.contains(caller.role)) {
        *reason = QStringLiteral("InvalidJWTToken: The token's role is not allowed");
        return std::nullopt;
    }
    RealtimeIdentity identity{token, caller.role, caller.claims, std::nullopt};
    // Without an exp claim expiresAt stays empty, which is distinct from an expiry of 0.
    if (verified.claims.contains(QStringLiteral("exp")))
        identity.expiresAt = verified.claims.value(QStringLiteral("exp")).toInteger();
    return identity;
}

} // namespace hl::localbackend
