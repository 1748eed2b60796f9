#pragma once

#include "backend/client/http_response.h"

#include <QJsonValue>

#include <QCoroTask>

namespace hl::backend {

// The body of a successful answer as JSON; an empty body is null. A body that is not JSON throws a
// BackendException, so a broken answer never passes for an empty result.
QJsonValue responseJson(const HttpResponse &response);

// Bodies at least this large are parsed on a worker thread by readResponseJson().
inline constexpr qsizetype offThreadParseBytes = 256 * 1024;

// The same value, or the same exception, as responseJson(). A large body (a few thousand rows) takes
// long enough to parse that the event loop would visibly freeze, so it is parsed on a worker thread
// while the caller waits; small bodies stay on the caller's thread, where a hop would cost more.
QCoro::Task<QJsonValue> readResponseJson(HttpResponse response);

// Throws the decoded error unless the answer is a success.
void throwUnlessSuccess(const HttpResponse &response);

} // namespace hl::backend
