#pragma once

#include "base/net/http_request.h"
#include "base/net/http_response.h"

#include <QByteArray>
#include <QNetworkAccessManager>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

class QNetworkReply;

namespace hl {

// HTTP over QNetworkAccessManager for coroutines. No proxy is used; redirects are followed unless
// they lead from https to http. Failures throw HttpError. The client must outlive its requests.
class HttpClient
{
public:
    HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // The whole response, within request.timeout as request.timeLimit says; a non-2xx status throws
    // with status and body.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // The body in chunks as they arrive. The headers and every next chunk must come within
    // request.silenceLimit. A non-2xx status throws with status and body before anything is
    // yielded. Stopping the iteration aborts the request.
    QCoro::AsyncGenerator<QByteArray> stream(HttpRequest request);

private:
    QNetworkReply *start(const HttpRequest &request);

    QNetworkAccessManager m_manager;
};

} // namespace hl
