#include "http/bearer_token.h"

namespace hl::localbackend {

BearerToken BearerToken::from(const HttpRequest &request, const JwtCodec &codec)
{
    const std::optional<QByteArray> token = tokenOf(request);
    if (!token)
        return {State::Malformed, {}};
    if (token->isEmpty())
        return {State::Missing, Caller::anonymous()};
    return judged(codec.verify(*token));
}

std::optional<QByteArray> BearerToken::tokenOf(const HttpRequest &request)
{
    const QByteArray authorization = request.header("authorization").trimmed();
    if (authorization.isEmpty())
        return QByteArray();
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        return std::nullopt;
    return authorization.mid(7).trimmed();
}

BearerToken BearerToken::judged(const VerifiedToken &verified)
{
    switch (verified.failure) {
    case VerifiedToken::Failure::None:
        return {State::Valid, Caller::fromClaims(verified.claims)};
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
