/*
 * Turns a filled RestRequest into one HTTP exchange through its connection and hands the response
 * back only after the status check has passed.
 */
#include "backend/rest/rest_request.h"

#include "backend/client/response_json.h"

namespace hl::backend {

void RestRequest::addPrefer(const QString &preference)
{
    // Compared as whole text, so repeating a builder call does not repeat its preference.
    if (!prefer.contains(preference))
        prefer.append(preference);
}

QCoro::Task<HttpResponse> sendRestRequest(RestRequest request)
{
    QNetworkRequest network = request.connection->request(
        request.connection->url("rest/v1/" + request.path, request.query.encoded()));
    if (request.verb != "GET" && request.verb != "HEAD")
        network.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // All preferences share one header, for example "missing=default,resolution=merge-duplicates".
    if (!request.prefer.isEmpty())
        network.setRawHeader("Prefer", request.prefer.join(u',').toUtf8());
    network.setRawHeader("Accept",
                         request.accept.isEmpty() ? QByteArrayLiteral("application/json") : request.accept);

    const HttpResponse response = co_await request.connection->send(request.verb, network, request.body);
    throwUnlessSuccess(response);
    co_return response;
}

} // namespace hl::backend
