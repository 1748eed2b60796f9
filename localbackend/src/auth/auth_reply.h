#pragma once

#include "auth/auth_refusal.h"
#include "http/http_request.h"
#include "http/http_response.h"

#include <functional>

namespace hl::localbackend {

// Runs an auth handler and answers the way the hosted auth service does with the 2024-01-01 API
// version: errors as {code, message} with the version header and x-sb-error-code. A database
// failure becomes a 500 whose message names no value of the request.
HttpResponse answerAuthRequest(const HttpRequest &request,
                               const std::function<HttpResponse(const HttpRequest &)> &handler);

HttpResponse authJson(int status, const QJsonObject &body);
HttpResponse authError(const AuthRefusal &refusal);

} // namespace hl::localbackend
