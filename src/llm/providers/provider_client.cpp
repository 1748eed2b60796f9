/*
 * Carries a JSON request to a provider and brings back either one JSON object or a sequence of
 * server-sent events, turning the errors it catches into LlmException. An HTTP error status goes
 * through refused(), other transport errors through unreachable(), and content that does not parse
 * through malformed(). Text coming from the provider or the transport passes through scrub()
 * before it enters an exception, to blank out an echoed API key.
 */
#include "llm/providers/provider_client.h"

#include "base/net/http_error.h"
#include "base/net/sse_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <chrono>

namespace hl::llm {

namespace {

// A one-shot answer may take the model minutes to write.
constexpr std::chrono::minutes oneShotLimit{10};
// Limits only the text shown in the message; refused() still hands over the whole scrubbed body.
constexpr qsizetype shownBodyChars = 300;

// The error object of a provider's error answer: {"error": {...}} (OpenAI, Anthropic, Gemini), the
// same inside a one-item array (Gemini's streaming endpoints), or a bare {"message": ...}.
QJsonObject errorObjectOf(const QJsonValue &value)
{
    // Only the first item counts. An empty array ends as an empty object and thus as an empty
    // message.
    if (value.isArray())
        return errorObjectOf(value.toArray().first());
    const QJsonObject object = value.toObject();
    const QJsonValue error = object.value(u"error");
    if (error.isObject())
        return error.toObject();
    // Wrapped so that messageOf() finds it: {"error": "bad key"} becomes {"message": "bad key"}.
    if (error.isString())
        return QJsonObject{{QStringLiteral("message"), error}};
    return object;
}

QString messageOf(const QJsonObject &error)
{
    return error.value(u"message").toString();
}

} // namespace

HttpRequest ProviderClient::jsonPost(const QUrl &url, const QJsonObject &body,
                                     QList<std::pair<QByteArray, QByteArray>> headers) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers = std::move(headers);
    request.headers.emplaceBack("Content-Type", "application/json");
    request.timeout = oneShotLimit;
    // Following a redirect could pass the key header and the prompt on to another host.
    request.followRedirects = false;
    return request;
}

QString ProviderClient::scrub(QString text) const
{
    // A blank or tiny key would blank out ordinary words instead.
    if (apiKey.trimmed().size() >= 4)
        text.replace(apiKey, QStringLiteral("[API key]"));
    return text;
}

LlmException ProviderClient::refused(int status, const QByteArray &body) const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not JSON, such as a proxy's HTML page, leaves a null document; object() is
    // then empty, no message is found, and the raw body is shown instead.
    const QJsonValue parsed =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QString providerMessage = scrub(messageOf(errorObjectOf(parsed)));
    // Kept apart from providerMessage, which stays empty when the body held no message, so a
    // fallback text is not passed on as the provider's own words.
    QString shown = providerMessage;
    if (shown.isEmpty()) {
        // Scrubbed before it is shortened: a cut through the middle of a key would leave a
        // fragment that no longer matches.
        shown = scrub(QString::fromUtf8(body)).trimmed();
        if (shown.size() > shownBodyChars)
            shown = shown.left(shownBodyChars) + u'…';
    }
    if (shown.isEmpty())
        shown = QStringLiteral("no details given");
    return LlmException(QStringLiteral("%1 API error (HTTP %2): %3").arg(providerName).arg(status).arg(shown),
                        std::move(providerMessage), status, scrub(QString::fromUtf8(body)).toUtf8());
}

// Serves errors found inside an answer or stream event rather than signalled by the HTTP status,
// so there is no status to pass on.
LlmException ProviderClient::reportedError(const QJsonObject &errorHolder) const
{
    QString providerMessage = scrub(messageOf(errorObjectOf(errorHolder)));
    const QString shown =
        providerMessage.isEmpty() ? QStringLiteral("the answer was broken off") : providerMessage;
    return LlmException(QStringLiteral("%1 API error: %2").arg(providerName, shown),
                        std::move(providerMessage));
}

LlmException ProviderClient::malformed(const QString &what) const
{
    return LlmException(QStringLiteral("%1 sent %2").arg(providerName, what));
}

LlmException ProviderClient::unreachable(const AppException &error) const
{
    return LlmException(QStringLiteral("%1 request failed: %2").arg(providerName, scrub(error.message())));
}

// The parameters are taken by value because the coroutine frame must own them; references could
// dangle while the call is suspended.
QCoro::Task<QJsonObject> postForJson(ProviderClient client, HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await client.http->send(std::move(request));
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::Status)
            throw client.refused(error.status(), error.body());
        throw client.unreachable(error);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // A JSON array parses without error but is turned down too, since the answer readers look up
    // keys.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw client.malformed(QStringLiteral("an answer that is not a JSON object"));
    co_return document.object();
}

QCoro::AsyncGenerator<SseEvent> postForEvents(ProviderClient client, HttpRequest request)
{
    SseReader reader;
    try {
        QCORO_FOREACH(const QByteArray &chunk, client.http->stream(std::move(request)))
        {
            // One network chunk can complete several events or none, so the reader lives outside
            // the loop and keeps its state between chunks.
            for (SseEvent &event : reader.feed(chunk))
                co_yield std::move(event);
        }
    } catch (const HttpError &error) {
        if (error.kind() == HttpError::Kind::Status)
            throw client.refused(error.status(), error.body());
        throw client.unreachable(error);
    } catch (const AppException &error) {
        // HttpError is an AppException as well, so this broader handler has to come second, or the
        // HTTP status and body would be lost.
        throw client.unreachable(error);
    }
}

QJsonObject eventObject(const ProviderClient &client, const SseEvent &event)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(event.data.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw client.malformed(QStringLiteral("a malformed stream event"));
    return document.object();
}

} // namespace hl::llm
