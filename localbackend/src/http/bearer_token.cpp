#include "http/bearer_token.h"

namespace hl::localbackend {

BearerToken BearerToken::from(const HttpRequest &request, const JwtCodec &codec)
{
    const QByteArray authorization = request.header("authorization").trimmed();
    if (authorization.isEmpty())
        return {State::Missing, Caller::anonymous()};
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        return {State::Malformed, {}};
    const JwtCodec::Verified verified = codec.verify(authorization.mid(7).trimmed());
    switch (verified.failure) {
    case JwtCodec::Failure::None:
        return {State::Valid, Caller::fromClaims(verified.claims)};
    case JwtCodec::Failure::Expired:
        return {State::Expired, {}};
    case JwtCodec::Failure::BadSignature:
        return {State::BadSignature, {}};
    case JwtCodec::Failure::Malformed:
        break;
    }
    return {State::Malformed, {}};
}

} // namespace hl::localbackend
