#pragma once

#include "core/caller.h"
#include "http/http_response.h"

#include <functional>

namespace hl::localbackend {

class JwtCodec;
struct HttpRequest;

// Who a storage request runs as: the bearer token's caller, anonymous without one. A malformed,
// forged or expired token is refused (StorageError InvalidJWT).
Caller storageCaller(const HttpRequest &request, const JwtCodec &codec);

// Runs a storage handler; refusals and database failures come back in the storage error shape.
HttpResponse answerStorageRequest(const std::function<HttpResponse()> &handler);

} // namespace hl::localbackend
