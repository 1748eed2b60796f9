/*
 * Turns answers from the deployment's own services into either a usable result or an exception. A
 * status failure is first made an ordinary response again, so that the caller can look at its
 * status and body. From there a refused status goes to the function that words an exception, and a
 * parsed JSON answer goes to the one that checks its success flag.
 */
#include "features/ai/services/own_service_exchange.h"

#include "base/net/http_client.h"
#include "base/net/http_error.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace hl {

namespace {

QString ownServiceReasonPhrase(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    // A status not listed is shown as its number, so the message has a reason in any case.
    default:
        return QString::number(status);
    }
}

} // namespace

QCoro::Task<HttpResponse> exchangeWithOwnService(std::shared_ptr<HttpClient> http, HttpRequest request)
{
    try {
        co_return co_await http->send(std::move(request));
    } catch (const HttpError &error) {
        // Only a status failure carries an answer to hand back; other kinds go on to the caller
        // unchanged.
        if (error.kind() != HttpError::Kind::Status)
            throw;
        HttpResponse refused;
        refused.status = error.status();
        refused.body = error.body();
        co_return refused;
    }
}

AppException ownServiceRefusal(const QString &label, const HttpResponse &response, const QString &reasonKey)
{
    // A body that is not a JSON object gives an undefined value here rather than an error, and the
    // reason phrase is then used.
    const QJsonValue reason = QJsonDocument::fromJson(response.body)[reasonKey];
    return AppException(
        QStringLiteral("%1 (%2): %3")
            .arg(label)
            .arg(response.status)
            .arg(reason.isString() ? reason.toString() : ownServiceReasonPhrase(response.status)));
}

QJsonObject ownServiceSuccess(const QJsonObject &answer)
{
    // The comparison is strict: a missing flag, the number 1 or the text "true" all count as
    // failure.
    if (answer.value(u"success") == QJsonValue(true))
        return answer;
    const QJsonValue error = answer.value(u"error");
    throw AppException(error.isString() ? error.toString()
                                        : QStringLiteral("알 수 없는 오류가 발생했습니다."));
}

} // namespace hl
