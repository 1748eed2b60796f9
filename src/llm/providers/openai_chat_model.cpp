#include "llm/providers/openai_chat_model.h"

#include "llm/incomplete_answer_exception.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::llm {

namespace {

QString roleName(ChatMessage::Role role)
{
    switch (role) {
    case ChatMessage::Role::System:
        return QStringLiteral("system");
    case ChatMessage::Role::Human:
        return QStringLiteral("user");
    case ChatMessage::Role::AI:
        return QStringLiteral("assistant");
    }
    return {};
}

bool carriesError(const QJsonObject &object)
{
    const QJsonValue error = object.value(u"error");
    return !error.isUndefined() && !error.isNull();
}

QJsonObject firstChoice(const QJsonObject &object)
{
    return object.value(u"choices").toArray().first().toObject();
}

// Throws when the finish reason says the answer was cut off ("length") or stopped ("content_filter",
// OpenRouter's "error"); "stop" and the others end it whole.
void throwIfCutOff(const ProviderClient &client, const QJsonValue &finishReason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    const QString reason = finishReason.toString();
    if (reason == QLatin1String("length"))
        throw IncompleteAnswerException(client.providerName, Reason::OutputLimit, reason, text);
    // OpenRouter reports a provider failure mid-answer as "error".
    if (reason == QLatin1String("content_filter") || reason == QLatin1String("error"))
        throw IncompleteAnswerException(client.providerName, Reason::Stopped, reason, text);
}

QCoro::Task<ChatMessage> completeOnce(ProviderClient client, HttpRequest request)
{
    const QJsonObject answer = co_await postForJson(client, std::move(request));
    if (carriesError(answer))
        throw client.reportedError(answer);
    if (answer.value(u"choices").toArray().isEmpty())
        throw client.malformed(QStringLiteral("an answer without choices"));
    const QJsonObject choice = firstChoice(answer);
    const QString text = choice.value(u"message").toObject().value(u"content").toString();
    throwIfCutOff(client, choice.value(u"finish_reason"), text);
    co_return ChatMessage::ai(text);
}

QCoro::AsyncGenerator<QString> streamPieces(ProviderClient client, HttpRequest request)
{
    QString answer;
    QJsonValue finishReason;
    bool terminated = false;
    QCORO_FOREACH(const SseEvent &event, postForEvents(client, std::move(request)))
    {
        if (event.data.trimmed() == QLatin1String("[DONE]")) {
            terminated = true;
            break;
        }
        const QJsonObject chunk = eventObject(client, event);
        if (carriesError(chunk))
            throw client.reportedError(chunk);
        const QJsonObject choice = firstChoice(chunk);
        if (const QJsonValue reason = choice.value(u"finish_reason"); reason.isString())
            finishReason = reason;
        QString piece = choice.value(u"delta").toObject().value(u"content").toString();
        if (!piece.isEmpty()) {
            answer += piece;
            co_yield std::move(piece);
        }
    }
    if (!terminated)
        throw IncompleteAnswerException(client.providerName, IncompleteAnswerException::Reason::StreamEnded,
                                        {}, answer);
    throwIfCutOff(client, finishReason, answer);
}

} // namespace

OpenAIChatModel::OpenAIChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl, QString providerName)
    : ChatModel(std::move(options))
    , m_client{std::move(providerName), std::move(apiKey)}
    , m_baseUrl(std::move(baseUrl))
{
}

HttpRequest OpenAIChatModel::request(const PromptValue &prompt, bool streamed) const
{
    QJsonArray messages;
    for (const ChatMessage &message : prompt.toChatMessages())
        messages.append(QJsonObject{{QStringLiteral("role"), roleName(message.role())},
                                    {QStringLiteral("content"), message.content()}});
    QJsonObject body{{QStringLiteral("model"), model()}, {QStringLiteral("messages"), messages}};
    if (temperature())
        body.insert(QStringLiteral("temperature"), *temperature());
    if (streamed)
        body.insert(QStringLiteral("stream"), true);
    return m_client.jsonPost(endpointUrl(m_baseUrl, QStringLiteral("/chat/completions")), body,
                             {{"Authorization", QByteArray("Bearer ").append(m_client.apiKey.toUtf8())}});
}

QCoro::Task<ChatMessage> OpenAIChatModel::invoke(PromptValue prompt)
{
    return completeOnce(m_client, request(prompt, false));
}

QCoro::AsyncGenerator<QString> OpenAIChatModel::stream(PromptValue prompt)
{
    return streamPieces(m_client, request(prompt, true));
}

} // namespace hl::llm
