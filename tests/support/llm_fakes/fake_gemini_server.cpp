/*
 * Speaks the Gemini wire format for the scripted answers that FakeChatServer drives. One path
 * pattern serves both to classify a request and to find its model, and answer() builds the object
 * used for a whole reply, for a text piece and for the end of a stream. There is no opening event,
 * so the inherited empty one applies. Errors share one JSON shape, whether they arrive as an HTTP
 * body or inside a stream.
 */
#include "support/llm_fakes/fake_gemini_server.h"

#include "support/llm_fakes/sse_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace hl::test {

namespace {

// Capture 1 is the model and capture 2 the method:
// "/v1beta/models/gemini-2.5-flash:generateContent" gives "gemini-2.5-flash" and
// "generateContent". callOf() and modelOf() rely on this numbering.
const QRegularExpression &callPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^/v1beta/models/([^/:]+):(generateContent|streamGenerateContent)$"));
    return pattern;
}

QJsonObject answer(const RecordedRequest &request, const QString &text, const QJsonValue &finishReason)
{
    QJsonObject candidate{
        {QStringLiteral("content"),
         QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}},
                     {QStringLiteral("role"), QStringLiteral("model")}}},
        {QStringLiteral("index"), 0},
    };
    // A null reason leaves the field out altogether instead of sending a JSON null; text pieces in
    // a stream use this to show that more follows.
    if (!finishReason.isNull())
        candidate.insert(QStringLiteral("finishReason"), finishReason);
    return QJsonObject{
        {QStringLiteral("candidates"), QJsonArray{candidate}},
        {QStringLiteral("usageMetadata"),
         QJsonObject{{QStringLiteral("promptTokenCount"), 10}, {QStringLiteral("totalTokenCount"), 15}}},
        {QStringLiteral("modelVersion"), FakeGeminiServer::modelOf(request)},
    };
}

// Used when a refusal names no type of its own, as with the 404 for an unknown route. A status not
// listed, 500 included, falls back to INTERNAL.
QString statusName(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("INVALID_ARGUMENT");
    case 403:
        return QStringLiteral("PERMISSION_DENIED");
    case 404:
        return QStringLiteral("NOT_FOUND");
    case 429:
        return QStringLiteral("RESOURCE_EXHAUSTED");
    case 503:
        return QStringLiteral("UNAVAILABLE");
    default:
        return QStringLiteral("INTERNAL");
    }
}

QJsonObject geminiError(int code, const QString &message, const QString &status)
{
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                             {QStringLiteral("message"), message},
                                                             {QStringLiteral("status"), status}}}};
}

// Gemini separates its events with CRLF pairs.
QByteArray geminiEvent(const QJsonObject &data)
{
    return "data: " + compactJson(data) + "\r\n\r\n";
}

QString geminiReasonOrStop(const QString &finishReason)
{
    return finishReason.isEmpty() ? QStringLiteral("STOP") : finishReason;
}

} // namespace

FakeGeminiServer::FakeGeminiServer() = default;

QUrl FakeGeminiServer::baseUrl() const
{
    // The path is empty because the client adds "/v1beta/models/..." itself, and callPattern()
    // expects it right after the host.
    return url({});
}

QString FakeGeminiServer::modelOf(const RecordedRequest &request)
{
    // A path that does not match gives an empty model, since a failed match has no captures.
    return callPattern().match(request.path).captured(1);
}

FakeChatServer::Call FakeGeminiServer::callOf(const RecordedRequest &request) const
{
    const QRegularExpressionMatch match = callPattern().match(request.path);
    if (request.method != "POST" || !match.hasMatch())
        return Call::Unknown;
    if (match.captured(2) == QLatin1String("generateContent"))
        return Call::OneShot;
    // Without alt=sse the real API answers one JSON array, which no client here reads.
    return request.query.queryItemValue(QStringLiteral("alt")) == QLatin1String("sse") ? Call::Stream
                                                                                       : Call::Unknown;
}

QString FakeGeminiServer::keyOf(const RecordedRequest &request) const
{
    // The header wins when both are present; the query is read only if the header is missing or
    // empty. With neither, the result is empty and fails against any non-empty expected key.
    const QByteArray header = request.header("x-goog-api-key");
    return header.isEmpty() ? request.query.queryItemValue(QStringLiteral("key")) : QString::fromUtf8(header);
}

FakeChatServer::Refusal FakeGeminiServer::wrongKey(const QString &) const
{
    return {400, QStringLiteral("API key not valid. Please pass a valid API key."),
            QStringLiteral("INVALID_ARGUMENT")};
}

QByteArray FakeGeminiServer::errorBody(const Refusal &refusal) const
{
    // A type given by the script or by wrongKey() takes precedence over the name derived from the
    // status.
    const QString status = refusal.type.isEmpty() ? statusName(refusal.status) : refusal.type;
    return compactJson(geminiError(refusal.status, refusal.message, status));
}

QByteArray FakeGeminiServer::oneShotBody(const RecordedRequest &request, const QString &text,
                                         const QString &finishReason) const
{
    return compactJson(answer(request, text, geminiReasonOrStop(finishReason)));
}

QByteArray FakeGeminiServer::streamItem(const RecordedRequest &request, const ChatScript::Item &item) const
{
    using Kind = ChatScript::Item::Kind;
    switch (item.kind) {
    case Kind::Text:
        return geminiEvent(answer(request, item.text, QJsonValue::Null));
    case Kind::KeepAlive:
        return ": keep-alive\r\n\r\n";
    case Kind::BrokenJson:
        // The JSON stops inside a string, but the blank line still ends the event. The client
        // therefore receives a complete event whose data cannot be parsed, not one that is still
        // waiting for bytes.
        return "data: {\"candidates\": [{\"content\": {\"parts\": [{\"text\": \"lo\r\n\r\n";
    case Kind::UnknownEvent:
        return geminiEvent(QJsonObject{
            {QStringLiteral("usageMetadata"), QJsonObject{{QStringLiteral("promptTokenCount"), 10}}},
            {QStringLiteral("modelVersion"), modelOf(request)},
        });
    case Kind::Error:
        return geminiEvent(
            geminiError(500, item.text, item.type.isEmpty() ? QStringLiteral("INTERNAL") : item.type));
    // Pauses, holds, cut-offs and unterminated ends are handled in startStream() and do not get
    // here.
    default:
        return {};
    }
}

QByteArray FakeGeminiServer::streamClosing(const RecordedRequest &request, const QString &finishReason) const
{
    // The finish reason travels in an event of its own with empty text: "Hel" and "lo" make three
    // events, and joining their texts still gives "Hello".
    return geminiEvent(answer(request, QString(), geminiReasonOrStop(finishReason)));
}

} // namespace hl::test
