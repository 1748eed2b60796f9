/*
 * Calls a server function by POST and turns the answer into a JSON value or an exception. The
 * public method only forwards to a free coroutine that takes its arguments by value: they are
 * copied into its frame, so the caller's references need not outlive the first suspension.
 */
#include "backend/functions/functions_client.h"

#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/client/error_decoder.h"
#include "backend/client/response_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <utility>

namespace hl::backend {

namespace {

QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: QJsonDocument writes only containers, so take the element out of a one-item array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the brackets: the text `["a"]` becomes `"a"`, and `[3]` becomes `3`.
    return wrapped.mid(1, wrapped.size() - 2);
}

QCoro::Task<QJsonValue> call(std::shared_ptr<const BackendConnection> connection, QString name,
                             QJsonValue body)
{
    QNetworkRequest request =
        connection->request(connection->url("functions/v1/" + QUrl::toPercentEncoding(name)));
    QByteArray payload;
    // Undefined means no body and no content type; a null value is still sent, as the text `null`.
    if (!body.isUndefined()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = jsonBytes(body);
    }
    const HttpResponse response = co_await connection->send("POST", request, payload);
    if (!response.isSuccess()) {
        const BackendException decoded = decodeError(response);
        // A relay error replaces whatever code the body holds, so callers can tell it from an
        // error the function itself reported.
        const QString code =
            response.header("x-relay-error") == "true" ? QStringLiteral("relay_error") : decoded.code();
        // Keeps the HTTP status, not the one decodeError() may have read from a statusCode in the
        // body.
        throw BackendException(response.status, code, decoded.message(), QString::fromUtf8(response.body));
    }
    if (response.mediaType() == "application/json")
        co_return responseJson(response);
    if (response.body.isEmpty())
        co_return QJsonValue();
    co_return QJsonValue(QString::fromUtf8(response.body));
}

} // namespace

FunctionsClient::FunctionsClient(std::shared_ptr<const BackendConnection> connection)
    : m_connection(std::move(connection))
{
}

QCoro::Task<QJsonValue> FunctionsClient::invoke(const QString &name, const QJsonValue &body) const
{
    return call(m_connection, name, body);
}

} // namespace hl::backend
