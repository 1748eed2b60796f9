#pragma once

#include "http/http_request.h"
#include "http/http_response.h"
#include "jwt/jwt_codec.h"

#include <optional>

namespace hl::localbackend {

// The hosted gateway's key check: the `apikey` header (or query parameter) must be one of the
// project's keys, that is a token with role anon or service_role signed by the project secret.
// Returns the 401 to send, or nothing when the key is good.
std::optional<HttpResponse> refuseWithoutApiKey(const HttpRequest &request, const JwtCodec &codec);

} // namespace hl::localbackend
