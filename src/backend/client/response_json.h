#pragma once

#include "backend/client/http_response.h"

#include <QJsonValue>

namespace hl::backend {

// The body of a successful answer as JSON; an empty body is null. A body that is not JSON throws a
// BackendException, so a broken answer never passes for an empty result.
QJsonValue responseJson(const HttpResponse &response);

// Throws the decoded error unless the answer is a success.
void throwUnlessSuccess(const HttpResponse &response);

} // namespace hl::backend
