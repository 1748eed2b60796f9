/*
 * Gives FakeChatServer the wire format of Anthropic's Messages API. The methods sort a request
 * into streamed or one-shot, check its header and fields, and build the bodies; they keep no state
 * of their own. The stream parts fit together in one order: streamOpening() opens a message and a
 * text block, streamItem() fills the block, and streamClosing() closes both. One-shot answers and
 * the stream's opening share message(), which keeps their fields alike.
 */
#include "support/llm_fakes/fake_anthropic_server.h"

#include "support/llm_fakes/sse_text.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::test {

namespace {

QJsonObject usage(int outputTokens)
{
    return QJsonObject{{QStringLiteral("input_tokens"), 10}, {QStringLiteral("output_tokens"), outputTokens}};
}

// A null stop reason marks a message that has just opened, which reports 1 output token; a
// finished one reports 5. The model is echoed from the request.
QJsonObject message(const RecordedRequest &request, const QJsonArray &content, const QJsonValue &stopReason)
{
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("msg_fake")},
        {QStringLiteral("type"), QStringLiteral("message")},
        {QStringLiteral("role"), QStringLiteral("assistant")},
        {QStringLiteral("model"), request.json().value(u"model")},
        {QStringLiteral("content"), content},
        {QStringLiteral("stop_reason"), stopReason},
        {QStringLiteral("stop_sequence"), QJsonValue::Null},
        {QStringLiteral("usage"), usage(stopReason.isNull() ? 1 : 5)},
    };
}

QJsonObject anthropicError(const QString &type, const QString &message)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                       {QStringLiteral("error"),
                        QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("message"), message}}}};
}

QJsonObject textBlock(const QString &text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// An unset reason becomes end_turn, which the API uses for a complete answer.
QString reasonOrEndTurn(const QString &finishReason)
{
    return finishReason.isEmpty() ? QStringLiteral("end_turn") : finishReason;
}

} // namespace

FakeAnthropicServer::FakeAnthropicServer() = default;

QUrl FakeAnthropicServer::baseUrl() const
{
    return url({});
}

FakeChatServer::Call FakeAnthropicServer::callOf(const RecordedRequest &request) const
{
    if (request.method != "POST" || request.path != QLatin1String("/v1/messages"))
        return Call::Unknown;
    // A missing or non-boolean stream field reads as false, so it asks for a one-shot answer.
    return request.json().value(u"stream").toBool() ? Call::Stream : Call::OneShot;
}

QString FakeAnthropicServer::keyOf(const RecordedRequest &request) const
{
    // The key travels in its own header rather than as a Bearer token.
    return QString::fromUtf8(request.header("x-api-key"));
}

FakeChatServer::Refusal FakeAnthropicServer::wrongKey(const QString &) const
{
    return {401, QStringLiteral("invalid x-api-key"), QStringLiteral("authentication_error")};
}

std::optional<FakeChatServer::Refusal>
FakeAnthropicServer::invalidRequest(const RecordedRequest &request) const
{
    const QString invalid = QStringLiteral("invalid_request_error");
    // The header is checked first, so a request lacking both gets the version error.
    if (request.header("anthropic-version").isEmpty())
        return Refusal{400, QStringLiteral("anthropic-version: header is required"), invalid};
    // JSON numbers count as doubles in Qt, so 100 passes, while a missing value or the text "100"
    // is refused.
    if (!request.json().value(u"max_tokens").isDouble())
        return Refusal{400, QStringLiteral("max_tokens: Field required"), invalid};
    return std::nullopt;
}

QByteArray FakeAnthropicServer::errorBody(const Refusal &refusal) const
{
    // A refusal may name no type; then 404 gives not_found_error and another status, such as 500,
    // gives api_error.
    QString type = refusal.type;
    if (type.isEmpty())
        type = refusal.status == 404 ? QStringLiteral("not_found_error") : QStringLiteral("api_error");
    return compactJson(anthropicError(type, refusal.message));
}

QByteArray FakeAnthropicServer::oneShotBody(const RecordedRequest &request, const QString &text,
                                            const QString &finishReason) const
{
    return compactJson(message(request, QJsonArray{textBlock(text)}, reasonOrEndTurn(finishReason)));
}

QByteArray FakeAnthropicServer::streamOpening(const RecordedRequest &request) const
{
    // The message opens with empty content and no stop reason yet; streamClosing() delivers the
    // reason.
    const QJsonObject start{{QStringLiteral("type"), QStringLiteral("message_start")},
                            {QStringLiteral("message"), message(request, QJsonArray{}, QJsonValue::Null)}};
    const QJsonObject blockStart{{QStringLiteral("type"), QStringLiteral("content_block_start")},
                                 {QStringLiteral("index"), 0},
                                 {QStringLiteral("content_block"), textBlock(QString())}};
    // The ping right after the block start makes clients meet one before the first text.
    return sseEvent(start, "message_start") + sseEvent(blockStart, "content_block_start") +
           sseEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}}, "ping");
}

QByteArray FakeAnthropicServer::streamItem(const RecordedRequest &, const ChatScript::Item &item) const
{
    using Kind = ChatScript::Item::Kind;
    switch (item.kind) {
    case Kind::Text:
        // Index 0 names the block opened by streamOpening(), so the two must agree.
        return sseEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("content_block_delta")},
                                    {QStringLiteral("index"), 0},
                                    {QStringLiteral("delta"),
                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("text_delta")},
                                                 {QStringLiteral("text"), item.text}}}},
                        "content_block_delta");
    case Kind::KeepAlive:
        return sseEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}}, "ping");
    case Kind::BrokenJson:
        // Written out by hand, since the data must not be whole JSON: it stops inside a string,
        // yet the blank line still ends the event.
        return "event: content_block_delta\ndata: {\"type\": \"content_block_delta\", \"delta\": {\"te\n\n";
    case Kind::UnknownEvent:
        return sseEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("content_block_annotation")},
                                    {QStringLiteral("index"), 0}},
                        "content_block_annotation");
    case Kind::Error:
        return sseEvent(
            anthropicError(item.type.isEmpty() ? QStringLiteral("overloaded_error") : item.type, item.text),
            "error");
    // Pauses, holds, cut-offs and an unterminated end have no event of their own, so they add no
    // bytes here.
    default:
        return {};
    }
}

QByteArray FakeAnthropicServer::streamClosing(const RecordedRequest &, const QString &finishReason) const
{
    // The block is closed before the message. The stop reason comes in message_delta, ahead of
    // message_stop, which marks the end of the stream.
    const QJsonObject blockStop{{QStringLiteral("type"), QStringLiteral("content_block_stop")},
                                {QStringLiteral("index"), 0}};
    const QJsonObject delta{
        {QStringLiteral("type"), QStringLiteral("message_delta")},
        {QStringLiteral("delta"), QJsonObject{{QStringLiteral("stop_reason"), reasonOrEndTurn(finishReason)},
                                              {QStringLiteral("stop_sequence"), QJsonValue::Null}}},
        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("output_tokens"), 5}}},
    };
    return sseEvent(blockStop, "content_block_stop") + sseEvent(delta, "message_delta") +
           sseEvent(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_stop")}}, "message_stop");
}

} // namespace hl::test
