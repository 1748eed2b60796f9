/*
 * Fetches the rows of a live list over REST, as one read or page by page. loadStreamRows() builds
 * a connection for the load and picks the way by the query's limit; both ways go through
 * readStreamPage(), which adds the page bounds, and sendStreamRead(), which sends the request and
 * throws on a failed answer. Coroutine arguments are taken by value because they must outlive the
 * suspension points.
 */
#include "backend/realtime/stream_rest_loader.h"

#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/client/http_response.h"
#include "backend/client/response_json.h"
#include "backend/rest/all_rows.h"

#include <QJsonValue>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace hl::backend {

namespace {

QCoro::Task<HttpResponse> sendStreamRead(std::shared_ptr<BackendConnection> connection, QString schema,
                                         QString table, QByteArray restQuery, bool counted)
{
    QNetworkRequest request =
        connection->request(connection->url("rest/v1/" + QUrl::toPercentEncoding(table), restQuery));
    request.setRawHeader("Accept", "application/json");
    if (schema != QLatin1String("public"))
        request.setRawHeader("Accept-Profile", schema.toUtf8());
    // Asks for the total that rowPageOf() takes from Content-Range; readAllPages() needs it from
    // the first page to know how many more to request.
    if (counted)
        request.setRawHeader("Prefer", "count=exact");
    QCoro::Task<HttpResponse> sending = connection->send("GET", request);
    const HttpResponse response = co_await sending;
    throwUnlessSuccess(response);
    co_return response;
}

QCoro::Task<RowPage> readStreamPage(std::shared_ptr<BackendConnection> connection, StreamQuery query,
                                    QByteArray restQuery, qint64 offset, std::optional<qint64> limit,
                                    bool counted)
{
    // Appending with '&' relies on restQuery being non-empty, which holds as StreamQuery starts
    // both its query strings with select. After a first page of 1000 rows out of 4211, the next
    // read adds "&offset=1000&limit=1000".
    if (offset > 0)
        restQuery += "&offset=" + QByteArray::number(offset);
    if (limit)
        restQuery += "&limit=" + QByteArray::number(*limit);
    // Awaited tasks are named first: a temporary argument inside a co_await expression is not
    // destroyed reliably by every compiler this builds with.
    QCoro::Task<HttpResponse> sending =
        sendStreamRead(std::move(connection), query.schema, query.table, std::move(restQuery), counted);
    const HttpResponse response = co_await sending;
    QCoro::Task<RowPage> reading = rowPageOf(response);
    co_return co_await reading;
}

} // namespace

QCoro::Task<QJsonArray> loadStreamRows(QNetworkAccessManager *network, QUrl projectUrl, QString anonKey,
                                       QString bearer, StreamQuery query, QByteArray restQuery)
{
    auto connection = std::make_shared<BackendConnection>(network, projectUrl, anonKey);
    // The token is fixed for the whole load, so all its pages are read with the same one.
    connection->setAccessTokenSource([bearer] { return bearer; });
    if (query.limit) {
        // A list of the first few rows: one read (a long body is parsed off the event loop).
        QCoro::Task<RowPage> reading = readStreamPage(connection, query, restQuery, 0, std::nullopt, false);
        const RowPage page = co_await reading;
        co_return page.rows;
    }
    // Pages fit together because the query's order ends with the primary key. The captured shared
    // pointer keeps the connection alive while pages are still being read.
    RowPageReader readPage = [connection, query, restQuery](qint64 offset, std::optional<qint64> limit,
                                                            bool counted) {
        return readStreamPage(connection, query, restQuery, offset, limit, counted);
    };
    QCoro::Task<QJsonArray> reading = readAllPages(std::move(readPage));
    co_return co_await reading;
}

} // namespace hl::backend
