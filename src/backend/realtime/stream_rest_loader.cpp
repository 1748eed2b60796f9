#include "backend/realtime/stream_rest_loader.h"

#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/client/http_response.h"
#include "backend/client/response_json.h"

#include <QJsonValue>
#include <QUrl>

namespace hl::backend {

QCoro::Task<QJsonArray> loadStreamRows(QNetworkAccessManager *network, QUrl projectUrl, QString anonKey,
                                       QString bearer, StreamQuery query, QByteArray restQuery)
{
    BackendConnection connection(network, projectUrl, anonKey);
    connection.setAccessTokenSource([bearer] { return bearer; });
    QNetworkRequest request =
        connection.request(connection.url("rest/v1/" + QUrl::toPercentEncoding(query.table), restQuery));
    request.setRawHeader("Accept", "application/json");
    if (query.schema != QLatin1String("public"))
        request.setRawHeader("Accept-Profile", query.schema.toUtf8());

    const HttpResponse response = co_await connection.send("GET", request);
    throwUnlessSuccess(response);
    // A long list takes a while to parse: readResponseJson keeps that off the event loop.
    QCoro::Task<QJsonValue> reading = readResponseJson(response);
    const QJsonValue rows = co_await reading;
    if (!rows.isArray())
        throw BackendException(response.status, {},
                               QStringLiteral("The server sent rows that are not a JSON list"));
    co_return rows.toArray();
}

} // namespace hl::backend
