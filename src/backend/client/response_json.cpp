#include "backend/client/response_json.h"

#include "backend/client/error_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <utility>

namespace hl::backend {

namespace {

// What the worker hands back: the value, or the exception to rethrow on the caller's thread.
// QFuture would wrap an exception not derived from QException, so it is carried by hand.
struct ParsedJson
{
    QJsonValue value;
    std::exception_ptr failure;
};

} // namespace

QJsonValue responseJson(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        return QJsonValue();
    // QJsonDocument reads only objects and arrays; wrapping also accepts scalar bodies ("3", "null").
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + response.body + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        throw BackendException(response.status, QStringLiteral("invalid_json"),
                               QStringLiteral("The backend sent an answer that is not JSON"));
    }
    return document.array().first();
}

QCoro::Task<QJsonValue> readResponseJson(HttpResponse response)
{
    if (response.body.size() < offThreadParseBytes)
        co_return responseJson(response);

    // Named before awaiting: g++ 12 mishandles temporaries built inside a co_await expression.
    QFuture<ParsedJson> parsing = QtConcurrent::run([response = std::move(response)] {
        ParsedJson out;
        try {
            out.value = responseJson(response);
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    });
    const ParsedJson parsed = co_await parsing;
    if (parsed.failure)
        std::rethrow_exception(parsed.failure);
    co_return parsed.value;
}

void throwUnlessSuccess(const HttpResponse &response)
{
    if (!response.isSuccess())
        throw decodeError(response);
}

} // namespace hl::backend
