/*
 * Parses answer bodies as JSON, on the caller's thread or on a worker depending on their size, and
 * turns failed answers into exceptions. Both ways of parsing end in the same function, so they
 * agree on values and errors.
 */
#include "backend/client/response_json.h"

#include "backend/client/error_decoder.h"
#include "base/io/off_thread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace hl::backend {

QJsonValue responseJson(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        return QJsonValue();
    // QJsonDocument reads only objects and arrays; wrapping also accepts scalar bodies ("3", "null").
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + response.body + "]", &error);
    // The size check catches a body such as `1,2`, which is not JSON by itself but becomes a valid
    // two-item array once wrapped.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw BackendException(response.status, QStringLiteral("invalid_json"),
                               QStringLiteral("The backend sent an answer that is not JSON"));
    }
    return document.array().first();
}

QCoro::Task<QJsonValue> readResponseJson(HttpResponse response)
{
    // The response was taken by value, so it lives in the coroutine frame and can be moved into
    // the worker's lambda below.
    if (response.body.size() < offThreadParseBytes)
        co_return responseJson(response);

    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QCoro::Task<QJsonValue> parsing =
        runOffThread([response = std::move(response)] { return responseJson(response); });
    co_return co_await std::move(parsing);
}

void throwUnlessSuccess(const HttpResponse &response)
{
    if (!response.isSuccess())
        throw decodeError(response);
}

} // namespace hl::backend
