#pragma once

#include "core/caller.h"
#include "http/http_request.h"
#include "jwt/jwt_codec.h"

namespace hl::localbackend {

// The caller named by `Authorization: Bearer <jwt>`. Each service words the refusal its own way
// (REST and auth answer expired tokens differently), so this only reports what went wrong.
struct BearerToken
{
    enum class State { Missing, Valid, Malformed, BadSignature, Expired };

    State state = State::Missing;
    Caller caller; // valid only in state Valid; Caller::anonymous() when Missing

    static BearerToken from(const HttpRequest &request, const JwtCodec &codec);
    bool usable() const { return state == State::Valid || state == State::Missing; }
};

} // namespace hl::localbackend
