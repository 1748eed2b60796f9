#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QByteArrayList>
#include <QRegularExpression>

#include <QCoroTask>

#include <functional>

namespace hl::localbackend {

// One entry of the gateway's table, with one of two kinds of handler. `handler` runs on a worker
// thread (it may block on the database) and must not touch QObjects living on the main thread.
// `asyncHandler` runs on the event-loop thread and must never block: it awaits its database work
// (AsyncConnection), which spares the request two thread hand-offs.
struct Route
{
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    using AsyncHandler = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;

    QByteArrayList methods;     // upper case; empty means any method
    QRegularExpression path;    // matched against the whole decoded path; captures reach the handler
    bool requiresApiKey = true; // `apikey` header or query parameter signed by the project secret
    Handler handler;
    AsyncHandler asyncHandler;
};

} // namespace hl::localbackend
