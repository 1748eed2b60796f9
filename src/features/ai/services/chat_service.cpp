/*
 * Posts one question to a web chat service and turns the event stream that comes back into typed
 * items, one at a time. sendMessageStream settles the access token and hands copies of everything
 * to the static coroutine _answerStream, which builds the request, feeds arriving bytes to a line
 * reader and passes each event text through _processSSEMessage. Trouble inside one event becomes
 * an error item and the stream goes on; trouble with the request is thrown out of the coroutine
 * after a warning is printed.
 */
#include "features/ai/services/chat_service.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/config/configured_web_address.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/data_line_event_reader.h"
#include "base/net/http_client.h"
#include "base/net/http_error.h"
#include "base/state/provider_container.h"
#include "features/ai/services/incomplete_answer_notice.h"
#include "features/ai/services/llm_model_service.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace hl {

namespace {

constexpr const char *baseUrlVariable = "HL_WEB_CHAT_BASE_URL";
constexpr const char *baseUrlSettingsKey = "webChat/baseUrl";

// Gives the text as a quoted, escaped JSON string. QJsonDocument takes an array or object at its
// top level, so the text is wrapped in a one-element array and the two brackets are cut off again:
// a"b becomes ["a\"b"] and then "a\"b".
QByteArray jsonText(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

// Built by hand because the service reads the members in this order and QJsonObject sorts them.
QByteArray requestBody(const QList<std::pair<const char *, QString>> &members)
{
    QByteArray body = "{";
    for (const auto &[key, value] : members) {
        // The body starts as a lone brace, so a size above 1 means a member has already been
        // written and a comma is due.
        if (body.size() > 1)
            body += ',';
        // Only the value is escaped; the key goes in as it is, so it must be plain text without
        // quotes or backslashes.
        body += '"' + QByteArray(key) + "\":" + jsonText(value);
    }
    return body + '}';
}

// A service that echoes the request in its error page must not put the key on the console or screen.
QString scrubbed(QString text, const QString &apiKey)
{
    // The key must not be empty, because replacing an empty string would insert the marker at
    // every position. _answerStream refuses an empty key before it gets here.
    return text.replace(apiKey, QStringLiteral("[api key]"));
}

// The signed-in session, or none when there is no backend client or nobody is signed in.
QString signedInAccessToken(ProviderContainer *providers)
{
    if (!providers)
        return {};
    try {
        return providers->read(backendClientProvider)->auth().accessToken();
    } catch (const std::exception &) {
        // No session means a signed-out request, which the service refuses in its own words.
        return {};
    }
}

QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// QJsonValue::toString() would quietly turn a number or null into an empty string; throwing lets
// _processSSEMessage report the event as an error item instead.
QString requiredText(const QJsonValue &value, const QString &member)
{
    if (!value.isString())
        throw AppException(u"\"" + member + u"\" is not a text");
    return value.toString();
}

} // namespace

// The container is held through a QPointer, which turns null when the container is deleted; a
// later lookup then finds no session instead of following a dangling pointer.
ChatService::ChatService(QUrl baseUrl, ProviderContainer *providers)
    : m_baseUrl(std::move(baseUrl)), m_providers(providers)
{
}

QUrl ChatService::configuredBaseUrl()
{
    if (const auto url =
            configuredWebAddress(QLatin1String(baseUrlVariable), QLatin1String(baseUrlSettingsKey)))
        return *url;
    return {};
}

QCoro::AsyncGenerator<StreamedResponseData>
ChatService::sendMessageStream(QString apiKey, QString chatId, QString message, QString displayName,
                               QString userId, std::optional<QString> accessToken) const
{
    // Only an absent token starts the lookup; an empty one passed by the caller stays empty and
    // sends a signed-out request. This is a plain function, not a coroutine, so the session is
    // read at the time of the call and not when the stream is first awaited.
    if (!accessToken)
        accessToken = signedInAccessToken(m_providers);
    // The stream keeps its own copy of the address: it may outlive this service.
    return _answerStream(m_baseUrl, std::move(apiKey), std::move(chatId), std::move(message),
                         std::move(displayName), std::move(userId), std::move(*accessToken));
}

QCoro::AsyncGenerator<StreamedResponseData> ChatService::_answerStream(QUrl baseUrl, QString apiKey,
                                                                       QString chatId, QString message,
                                                                       QString displayName, QString userId,
                                                                       QString accessToken)
{
    const QString modelId = LLMModelService::getActualModelName(displayName);
    const QString provider = LLMModelService::getProvider(displayName);
    // Stands before the try block, so this failure reaches the caller without a printed warning,
    // and the code below can count on a key that is not empty.
    if (apiKey.isEmpty())
        throw AppException(u"No API key provided for " + provider + u" / " + modelId);

    HttpClient http;
    try {
        if (baseUrl.isEmpty())
            throw AppException(u"The web-search chat service's address is not set (" +
                               QLatin1String(baseUrlVariable) + u")");
        HttpRequest request;
        request.method = "POST";
        request.url = llm::endpointUrl(baseUrl, QStringLiteral("/chat"));
        request.headers = {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}};
        if (!accessToken.isEmpty())
            request.headers.append({"Authorization", "Bearer " + accessToken.toUtf8()});
        request.body = requestBody({{"chat_id", chatId},
                                    {"user_id", userId},
                                    {"message", message},
                                    {"provider", provider},
                                    {"model_name", modelId},
                                    {"api_key", apiKey}});
        // The body carries the key: a redirect would post it again to wherever it points.
        request.followRedirects = false;

        // Declared outside the inner try because finish() and isDone() are still needed once the
        // loop has ended.
        DataLineEventReader reader;
        try {
            QCORO_FOREACH(const QByteArray &chunk, http.stream(std::move(request)))
            {
                // Chunk edges need not fall on event edges, so one chunk may complete no event or
                // several.
                for (const QString &event : reader.feed(chunk))
                    co_yield _processSSEMessage(event);
                // Checked after the chunk's events have been yielded, so none of them is lost;
                // leaving here means not waiting for the service to close the connection.
                if (reader.isDone())
                    break;
            }
        } catch (const HttpError &error) {
            // Other kinds of HTTP failure pass on unchanged. A status error is reworded to show
            // what the service said: status 503 with the body "busy" gives "Server error: 503 -
            // busy".
            if (error.kind() != HttpError::Kind::Status)
                throw;
            throw AppException(scrubbed(
                u"Server error: " + QString::number(error.status()) + u" - " + error.bodyText(), apiKey));
        }
        // Yields whatever events the reader gives only once the input is over, and does so before
        // the completeness check, so that the notice about a cut-off answer comes last.
        for (const QString &event : reader.finish())
            co_yield _processSSEMessage(event);
        // Without its end line the answer may have been cut short; the chat screens end an answer
        // at its first error item, so it is never kept as whole.
        if (!reader.isDone())
            co_yield StreamedResponseData::ofError(
                IncompleteAnswerNotice::text(llm::IncompleteAnswerException::Reason::StreamEnded));
    } catch (...) {
        // Also catches the reworded status error from the inner handler. The bare throw keeps the
        // exception's type for the caller. Dropping a suspended stream destroys the coroutine
        // without entering this handler, so a cancelled answer prints nothing.
        printWarning(scrubbed(u"Error in ChatService: " + errorText(std::current_exception()), apiKey));
        throw;
    }
}

// The first known member decides the kind of item, in the order progress, text, urls, error;
// further ones are ignored. An event {"text":"Hi","error":"x"} therefore gives the text item "Hi"
// and no error.
StreamedResponseData ChatService::_processSSEMessage(const QString &eventText)
{
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(eventText.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw AppException(u"invalid JSON (" + parseError.errorString() + u" at offset " +
                               QString::number(parseError.offset) + u")");
        if (!document.isObject())
            throw AppException(QStringLiteral("the event is not a JSON object"));
        const QJsonObject object = document.object();

        if (object.contains(u"progress")) {
            // The inner try gives a bad progress value its own wording; left to the outer handler,
            // it would be reported as a general message failure.
            try {
                const QJsonValue progress = object.value(u"progress");
                if (!progress.isObject())
                    throw AppException(QStringLiteral("\"progress\" is not a map"));
                return StreamedResponseData::ofProgress(ProgressInfo::fromJson(progress.toObject()));
            } catch (const std::exception &) {
                return StreamedResponseData::ofError(u"Failed to parse progress data: " +
                                                     errorText(std::current_exception()));
            }
        }
        // The test is for presence, not content: an empty text still gives a text item, while a
        // null one throws and ends up as an error item.
        if (object.contains(u"text"))
            return StreamedResponseData::ofText(requiredText(object.value(u"text"), QStringLiteral("text")));
        if (object.contains(u"urls")) {
            try {
                // The value is wrapped in a fresh object, so ChatResponse sees "urls" alone and
                // none of the event's other members.
                return StreamedResponseData::ofUrls(
                    ChatResponse::fromJson(QJsonObject{{QStringLiteral("urls"), object.value(u"urls")}}));
            } catch (const std::exception &) {
                return StreamedResponseData::ofError(u"Failed to parse URLs data: " +
                                                     errorText(std::current_exception()));
            }
        }
        if (object.contains(u"error"))
            return StreamedResponseData::ofError(
                requiredText(object.value(u"error"), QStringLiteral("error")));
        // Thrown rather than returned, so that it gets the same prefix as the other failures from
        // the handler below.
        throw AppException(u"Unknown SSE message type: " + compactText(object));
    } catch (const std::exception &) {
        return StreamedResponseData::ofError(u"Failed to process SSE message: " +
                                             errorText(std::current_exception()));
    }
}

// Released when unread, so that each read sees the configuration of its time.
const Provider<QUrl> webChatBaseUrlProvider{[](Ref &) { return ChatService::configuredBaseUrl(); },
                                            Disposal::AutoDispose};

} // namespace hl
