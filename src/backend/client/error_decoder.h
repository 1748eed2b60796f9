#pragma once

#include "backend/backend_exception.h"
#include "backend/client/http_response.h"

namespace hl::backend {

// Turns a failed answer into an exception, whichever service sent it: REST
// {code, message, details, hint}; auth {code, message} or {error_code, msg} or
// {error, error_description}; storage {statusCode, error, message} (whose HTTP status is 400 for
// most errors, so its statusCode is the one kept); the gateway's {message, hint}; or plain text.
BackendException decodeError(const HttpResponse &response);

} // namespace hl::backend
