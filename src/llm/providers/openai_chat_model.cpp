/*
 * Speaks the chat completions protocol: it builds the request from a prompt and supplies the three
 * reading functions through which the base class interprets the response. A one-shot answer is
 * read from the first choice's message, a streamed one from the delta of each chunk. Both reach
 * the same finish-reason check, the one-shot reader directly and the stream through the base class
 * once its pieces are out. An error object is thrown before any choice is looked at.
 */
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

// An explicit "error": null counts as no error, so such an answer is read normally.
bool carriesError(const QJsonObject &object)
{
    const QJsonValue error = object.value(u"error");
    return !error.isUndefined() && !error.isNull();
}

// A missing or empty list gives an empty object, because first() on an empty QJsonArray returns
// Undefined. Stream chunks that carry only usage depend on this.
QJsonObject firstChoice(const QJsonObject &object)
{
    return object.value(u"choices").toArray().first().toObject();
}

// Throws when the finish reason says the answer was cut off ("length") or stopped ("content_filter",
// OpenRouter's "error"); "stop" and the others end it whole.
void throwIfChatCompletionCutOff(const ProviderClient &client, const QString &reason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    if (reason == QLatin1String("length"))
        throw IncompleteAnswerException(client.providerName, Reason::OutputLimit, reason, text);
    // OpenRouter reports a provider failure mid-answer as "error".
    if (reason == QLatin1String("content_filter") || reason == QLatin1String("error"))
        throw IncompleteAnswerException(client.providerName, Reason::Stopped, reason, text);
}

QString chatCompletionText(const ProviderClient &client, const QJsonObject &answer)
{
    if (carriesError(answer))
        throw client.reportedError(answer);
    // Without this check an empty list would pass as a successful answer with empty text, since
    // firstChoice() tolerates it.
    if (answer.value(u"choices").toArray().isEmpty())
        throw client.malformed(QStringLiteral("an answer without choices"));
    const QJsonObject choice = firstChoice(answer);
    const QString text = choice.value(u"message").toObject().value(u"content").toString();
    throwIfChatCompletionCutOff(client, choice.value(u"finish_reason").toString(), text);
    return text;
}

AnswerReading::Event chatCompletionEvent(const ProviderClient &client, const SseEvent &event)
{
    // The end marker is not JSON, so it has to be caught before eventObject(), which would throw
    // on it.
    if (event.data.trimmed() == QLatin1String("[DONE]"))
        return {.ended = true};
    const QJsonObject chunk = eventObject(client, event);
    if (carriesError(chunk))
        throw client.reportedError(chunk);
    const QJsonObject choice = firstChoice(chunk);
    // The chunk with the finish reason leaves ended false: a usage chunk and "[DONE]" can still
    // follow it.
    return {.piece = choice.value(u"delta").toObject().value(u"content").toString(),
            .stopReason = choice.value(u"finish_reason").toString()};
}

} // namespace

OpenAIChatModel::OpenAIChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl, QString providerName)
    : ProviderChatModel(std::move(providerName), std::move(apiKey), std::move(options), std::move(baseUrl),
                        {.answerText = chatCompletionText,
                         .streamEvent = chatCompletionEvent,
                         .throwIfCutOff = throwIfChatCompletionCutOff})
{
}

HttpRequest OpenAIChatModel::request(const PromptValue &prompt, bool streamed) const
{
    // System messages stay in the list at their own position, since this API takes them as an
    // ordinary role.
    QJsonArray messages;
    for (const ChatMessage &message : prompt.toChatMessages())
        messages.append(QJsonObject{{QStringLiteral("role"), roleName(message.role())},
                                    {QStringLiteral("content"), message.content()}});
    QJsonObject body{{QStringLiteral("model"), model()}, {QStringLiteral("messages"), messages}};
    if (temperature())
        body.insert(QStringLiteral("temperature"), *temperature());
    if (streamed)
        body.insert(QStringLiteral("stream"), true);
    return client().jsonPost(endpointUrl(baseUrl(), QStringLiteral("/chat/completions")), body,
                             {{"Authorization", QByteArray("Bearer ").append(client().apiKey.toUtf8())}});
}

} // namespace hl::llm
