#include "http/bearer_token.h"

namespace hl::localbackend {

namespace {

// The token an Authorization header's value carries: empty without one, none when it holds no
// bearer token. A view into `authorization`.
std::optional<QByteArrayView> bearerToken(const QByteArray &authorization)
{
    const QByteArrayView value = QByteArrayView(authorization).trimmed();
    if (value.isEmpty())
        return QByteArrayView();
    if (!value.startsWith("Bearer ") && !value.startsWith("bearer "))
        return std::nullopt;
    return value.sliced(7).trimmed();
}

} // namespace

BearerToken BearerToken::from(const HttpRequest &request, const JwtCodec &codec)
{
    const QByteArray authorization = request.header("authorization");
    const std::optional<QByteArrayView> token = bearerToken(authorization);
    if (!token)
        return {State::Malformed, {}};
    if (token->isEmpty())
        return {State::Missing, Caller::anonymous()};
    return judged(codec.verify(*token));
}

std::optional<QByteArray> BearerToken::tokenOf(const HttpRequest &request)
{
    const QByteArray authorization = request.header("authorization");
    const std::optional<QByteArrayView> token = bearerToken(authorization);
    if (!token)
        return std::nullopt;
    return token->toByteArray();
}

BearerToken BearerToken::judged(const VerifiedToken &verified)
{
    switch (verified.failure) {
    case VerifiedToken::Failure::None:
        // The role was read with the claims; a token without one runs as anon, which its claims
        // then say, so their JSON is made anew.
        return {State::Valid, verified.role.isEmpty()
                                  ? Caller::fromClaims(verified.claims)
                                  : Caller{verified.role, verified.claims, verified.claimsJson}};
    case VerifiedToken::Failure::Expired:
        return {State::Expired, {}};
    case VerifiedToken::Failure::BadSignature:
        return {State::BadSignature, {}};
    case VerifiedToken::Failure::Malformed:
        break;
    }
    return {State::Malformed, {}};
}

} // namespace hl::localbackend
