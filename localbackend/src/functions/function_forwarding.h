#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QCoroTask>

class QNetworkAccessManager;

namespace hl::localbackend {

// Hands a request for `/functions/v1/<path>` to the functions runtime listening on `port` as
// `/<path>` (with its query, method, headers and body), and gives back the runtime's answer as it
// is; HEAD is asked as GET, whose answer the gateway sends without its body. A runtime that does not
// answer gives 502. Runs on the event loop.
QCoro::Task<HttpResponse> forwardToFunction(QNetworkAccessManager &network, HttpRequest request, QString path,
                                            quint16 port);

} // namespace hl::localbackend
