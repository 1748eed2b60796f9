#include "llm/providers/anthropic_chat_model.h"

#include "llm/incomplete_answer_exception.h"
#include "llm/providers/anthropic_output_limits.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace hl::llm {

namespace {

QString textOf(const QJsonArray &contentBlocks)
{
    QString text;
    for (const QJsonValue &block : contentBlocks) {
        if (block[u"type"] == QLatin1String("text"))
            text += block[u"text"].toString();
    }
    return text;
}

// Throws when the stop reason says the answer was cut off; "end_turn", "stop_sequence" and the
// others end it.
void throwIfCutOff(const ProviderClient &client, const QJsonValue &stopReason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    const QString reason = stopReason.toString();
    if (reason == QLatin1String("max_tokens") || reason == QLatin1String("model_context_window_exceeded"))
        throw IncompleteAnswerException(client.providerName, Reason::OutputLimit, reason, text);
    if (reason == QLatin1String("refusal") || reason == QLatin1String("pause_turn"))
        throw IncompleteAnswerException(client.providerName, Reason::Stopped, reason, text);
}

QCoro::Task<ChatMessage> completeOnce(ProviderClient client, HttpRequest request)
{
    const QJsonObject answer = co_await postForJson(client, std::move(request));
    if (answer.value(u"type") == QLatin1String("error"))
        throw client.reportedError(answer);
    if (!answer.value(u"content").isArray())
        throw client.malformed(QStringLiteral("an answer without content"));
    const QString text = textOf(answer.value(u"content").toArray());
    throwIfCutOff(client, answer.value(u"stop_reason"), text);
    co_return ChatMessage::ai(text);
}

QCoro::AsyncGenerator<QString> streamPieces(ProviderClient client, HttpRequest request)
{
    QString answer;
    QJsonValue stopReason;
    bool stopped = false;
    QCORO_FOREACH(const SseEvent &event, postForEvents(client, std::move(request)))
    {
        if (event.event == QLatin1String("message_stop")) {
            stopped = true;
            break;
        }
        if (event.event == QLatin1String("error"))
            throw client.reportedError(eventObject(client, event));
        QString piece;
        if (event.event == QLatin1String("content_block_delta")) {
            const QJsonObject delta = eventObject(client, event).value(u"delta").toObject();
            if (delta.value(u"type") == QLatin1String("text_delta"))
                piece = delta.value(u"text").toString();
        } else if (event.event == QLatin1String("content_block_start")) {
            const QJsonObject block = eventObject(client, event).value(u"content_block").toObject();
            if (block.value(u"type") == QLatin1String("text"))
                piece = block.value(u"text").toString();
        } else if (event.event == QLatin1String("message_delta")) {
            const QJsonValue reason = eventObject(client, event).value(u"delta")[u"stop_reason"];
            if (reason.isString())
                stopReason = reason;
        }
        if (!piece.isEmpty()) {
            answer += piece;
            co_yield std::move(piece);
        }
    }
    if (!stopped)
        throw IncompleteAnswerException(client.providerName, IncompleteAnswerException::Reason::StreamEnded,
                                        {}, answer);
    throwIfCutOff(client, stopReason, answer);
}

} // namespace

AnthropicChatModel::AnthropicChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl)
    : ChatModel(std::move(options))
    , m_client{QStringLiteral("Anthropic"), std::move(apiKey)}
    , m_baseUrl(std::move(baseUrl))
{
}

HttpRequest AnthropicChatModel::request(const PromptValue &prompt, bool streamed) const
{
    QStringList system;
    QJsonArray messages;
    for (const ChatMessage &message : prompt.toChatMessages()) {
        if (message.role() == ChatMessage::Role::System) {
            system.append(message.content());
            continue;
        }
        const bool human = message.role() == ChatMessage::Role::Human;
        messages.append(QJsonObject{
            {QStringLiteral("role"), human ? QStringLiteral("user") : QStringLiteral("assistant")},
            {QStringLiteral("content"), message.content()}});
    }
    QJsonObject body{{QStringLiteral("model"), model()},
                     {QStringLiteral("max_tokens"), AnthropicOutputLimits::maxOutputTokens(model())},
                     {QStringLiteral("messages"), messages}};
    if (!system.isEmpty())
        body.insert(QStringLiteral("system"), system.join(QStringLiteral("\n\n")));
    if (temperature())
        body.insert(QStringLiteral("temperature"), *temperature());
    if (streamed)
        body.insert(QStringLiteral("stream"), true);
    return m_client.jsonPost(endpointUrl(m_baseUrl, QStringLiteral("/v1/messages")), body,
                             {{"x-api-key", m_client.apiKey.toUtf8()}, {"anthropic-version", apiVersion}});
}

QCoro::Task<ChatMessage> AnthropicChatModel::invoke(PromptValue prompt)
{
    return completeOnce(m_client, request(prompt, false));
}

QCoro::AsyncGenerator<QString> AnthropicChatModel::stream(PromptValue prompt)
{
    return streamPieces(m_client, request(prompt, true));
}

} // namespace hl::llm
