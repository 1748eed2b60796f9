#pragma once

#include "core/caller.h"
#include "http/http_request.h"
#include "jwt/jwt_codec.h"

#include <optional>

namespace hl::localbackend {

// The caller named by `Authorization: Bearer <jwt>`. Each service words the refusal its own way
// (REST and auth answer expired tokens differently), so this only reports what went wrong.
struct BearerToken
{
    enum class State { Missing, Valid, Malformed, BadSignature, Expired };

    State state = State::Missing;
    Caller caller; // valid only in state Valid; Caller::anonymous() when Missing

    static BearerToken from(const HttpRequest &request, const JwtCodec &codec);
    // The token the header carries: empty without the header, none when it holds no bearer token.
    static std::optional<QByteArray> tokenOf(const HttpRequest &request);
    // What the check of a token that was there found.
    static BearerToken judged(const VerifiedToken &verified);
    bool usable() const { return state == State::Valid || state == State::Missing; }
};

} // namespace hl::localbackend
