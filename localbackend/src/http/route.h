#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QByteArrayList>
#include <QRegularExpression>

#include <functional>

namespace hl::localbackend {

// One entry of the gateway's table. The handler runs on a worker thread (it may block on the
// database); it must not touch QObjects living on the main thread.
struct Route
{
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    QByteArrayList methods;     // upper case; empty means any method
    QRegularExpression path;    // matched against the whole decoded path; captures reach the handler
    bool requiresApiKey = true; // `apikey` header or query parameter signed by the project secret
    Handler handler;
};

} // namespace hl::localbackend
