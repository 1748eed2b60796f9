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
    using TooLarge = std::function<HttpResponse(qint64 maxBodyBytes)>;

    // What a route takes unless it says otherwise: far above any JSON the app sends.
    static constexpr qint64 defaultMaxBodyBytes = 64 * 1024 * 1024;

    QByteArrayList methods;     // upper case; empty means any method
    QRegularExpression path;    // matched against the whole decoded path; captures reach the handler
    bool requiresApiKey = true; // `apikey` header or query parameter signed by the project secret
    Handler handler;
    AsyncHandler asyncHandler;
    // A larger request body is answered 413 as soon as its size is known, without being read whole.
    qint64 maxBodyBytes = defaultMaxBodyBytes;
    // That answer in the route's own error shape; unset, the gateway's {"message": …}.
    TooLarge tooLarge;
    // A GET asking to become a WebSocket is handed to the gateway's WebSocket server instead.
    bool acceptsWebSockets = false;
};

// Which route a request goes to, decided once its head has come.
struct RouteChoice
{
    const Route *route = nullptr; // none: nothing serves this method on this path
    bool pathMatched = false;     // some route serves the path with other methods (405, not 404)
};

} // namespace hl::localbackend
