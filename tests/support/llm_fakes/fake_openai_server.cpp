/*
 * Speaks the OpenAI chat completions format for the scripted answers that FakeChatServer drives,
 * below a base path chosen at construction. A stream is a series of chunk() objects: an opening
 * with the role, one per text piece, and a closing with the finish reason followed by the [DONE]
 * marker. A whole answer carries the same id and model fields but a message in place of a delta.
 * HTTP errors and stream errors share openAiError().
 */
#include "support/llm_fakes/fake_openai_server.h"

#include "support/llm_fakes/sse_text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::test {

namespace {

// The finish reason is always present, as a JSON null until the last chunk. The model is echoed
// from the request body, so a client sees the name it asked for.
QJsonObject chunk(const RecordedRequest &request, const QJsonObject &delta, const QJsonValue &finishReason)
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("chatcmpl-fake")},
        {QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
        {QStringLiteral("created"), 1700000000},
        {QStringLiteral("model"), request.json().value(u"model")},
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                           {QStringLiteral("delta"), delta},
                                                           {QStringLiteral("finish_reason"), finishReason}}}},
    };
}

QJsonObject openAiError(const QString &message, const QString &type, const QJsonValue &code)
{
    return QJsonObject{{QStringLiteral("message"), message},
                       {QStringLiteral("type"), type.isEmpty() ? QStringLiteral("server_error") : type},
                       {QStringLiteral("param"), QJsonValue::Null},
                       {QStringLiteral("code"), code}};
}

QString reasonOrStop(const QString &finishReason)
{
    return finishReason.isEmpty() ? QStringLiteral("stop") : finishReason;
}

} // namespace

// The path goes both into baseUrl() and into the route that callOf() compares exactly. With "/v1"
// the route is "/v1/chat/completions"; a trailing slash would make it expect a double slash.
FakeOpenAIServer::FakeOpenAIServer(QString basePath) : m_basePath(std::move(basePath))
{
}

QUrl FakeOpenAIServer::baseUrl() const
{
    return url(m_basePath);
}

FakeChatServer::Call FakeOpenAIServer::callOf(const RecordedRequest &request) const
{
    if (request.method != "POST" || request.path != m_basePath + QStringLiteral("/chat/completions"))
        return Call::Unknown;
    // A body without "stream", or with a value that is not a boolean, counts as false and gets a
    // whole answer.
    return request.json().value(u"stream").toBool() ? Call::Stream : Call::OneShot;
}

QString FakeOpenAIServer::keyOf(const RecordedRequest &request) const
{
    const QByteArray authorization = request.header("Authorization");
    // The prefix with its space is 7 characters long. Any other scheme, or a missing header, gives
    // an empty key, which then fails against a non-empty expected one.
    return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
}

FakeChatServer::Refusal FakeOpenAIServer::wrongKey(const QString &receivedKey) const
{
    return {401, QStringLiteral("Incorrect API key provided: %1.").arg(receivedKey),
            QStringLiteral("invalid_request_error")};
}

QByteArray FakeOpenAIServer::errorBody(const Refusal &refusal) const
{
    // The code depends on the status alone, so a scripted 401 carries "invalid_api_key" just like
    // a wrong key does.
    const QJsonValue code =
        refusal.status == 401 ? QJsonValue(QStringLiteral("invalid_api_key")) : QJsonValue::Null;
    return compactJson(
        QJsonObject{{QStringLiteral("error"), openAiError(refusal.message, refusal.type, code)}});
}

QByteArray FakeOpenAIServer::oneShotBody(const RecordedRequest &request, const QString &text,
                                         const QString &finishReason) const
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), text}};
    return compactJson(QJsonObject{
        {QStringLiteral("id"), QStringLiteral("chatcmpl-fake")},
        {QStringLiteral("object"), QStringLiteral("chat.completion")},
        {QStringLiteral("created"), 1700000000},
        {QStringLiteral("model"), request.json().value(u"model")},
        {QStringLiteral("choices"),
         QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                {QStringLiteral("message"), message},
                                {QStringLiteral("finish_reason"), reasonOrStop(finishReason)}}}},
        {QStringLiteral("usage"),
         QJsonObject{{QStringLiteral("prompt_tokens"), 10}, {QStringLiteral("completion_tokens"), 5}}},
    });
}

QByteArray FakeOpenAIServer::streamOpening(const RecordedRequest &request) const
{
    // The role is sent once, with empty content, so a client must accept a first piece that adds
    // no text.
    return sseEvent(chunk(request,
                          QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                      {QStringLiteral("content"), QString()}},
                          QJsonValue::Null));
}

QByteArray FakeOpenAIServer::streamItem(const RecordedRequest &request, const ChatScript::Item &item) const
{
    using Kind = ChatScript::Item::Kind;
    switch (item.kind) {
    case Kind::Text:
        return sseEvent(
            chunk(request, QJsonObject{{QStringLiteral("content"), item.text}}, QJsonValue::Null));
    case Kind::KeepAlive:
        // A line starting with a colon is a comment in server-sent events, so a client should skip
        // it without trying to parse JSON.
        return ": OPENROUTER PROCESSING\n\n";
    case Kind::BrokenJson:
        // The string and the braces stay open while the blank line closes the event, so the client
        // gets a finished event with unparseable data.
        return "data: {\"id\":\"chatcmpl-fake\",\"choices\":[{\"delta\":{\"content\":\"lost\n\n";
    case Kind::UnknownEvent:
        return "event: fake.unknown\ndata: {}\n\n";
    case Kind::Error: {
        // The failure appears twice in one chunk: as the finish reason "error" and as a top-level
        // "error" object. startStream() stops after it, so neither a normal closing chunk nor
        // [DONE] follows.
        QJsonObject failed = chunk(request, QJsonObject{}, QStringLiteral("error"));
        failed.insert(QStringLiteral("error"), openAiError(item.text, item.type, QJsonValue::Null));
        return sseEvent(failed);
    }
    default:
        return {};
    }
}

QByteArray FakeOpenAIServer::streamClosing(const RecordedRequest &request, const QString &finishReason) const
{
    // Two events in a fixed order: an empty delta with the finish reason, then the marker, which
    // is plain text and not JSON. A script without a reason ends with "stop".
    return sseEvent(chunk(request, QJsonObject{}, reasonOrStop(finishReason))) + "data: [DONE]\n\n";
}

} // namespace hl::test
