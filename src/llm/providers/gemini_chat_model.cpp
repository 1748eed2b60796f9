#include "llm/providers/gemini_chat_model.h"

#include "llm/incomplete_answer_exception.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>

namespace hl::llm {

namespace {

QJsonObject textContent(const QString &role, const QString &text)
{
    QJsonObject content{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
    if (!role.isEmpty())
        content.insert(QStringLiteral("role"), role);
    return content;
}

// What one response object carries of the answer.
struct AnswerPart
{
    QString text;
    QString finishReason; // empty while the answer goes on
};

// The answer of one response object; throws what the object reports instead of an answer.
AnswerPart answerPart(const ProviderClient &client, const QJsonObject &response)
{
    if (const QJsonValue error = response.value(u"error"); !error.isUndefined() && !error.isNull())
        throw client.reportedError(response);
    const QString blockReason = response.value(u"promptFeedback").toObject().value(u"blockReason").toString();
    if (!blockReason.isEmpty())
        throw LlmException(QStringLiteral("%1 API error: the prompt was blocked (%2)")
                               .arg(client.providerName, blockReason));
    const QJsonObject candidate = response.value(u"candidates").toArray().first().toObject();
    const QJsonArray parts = candidate.value(u"content").toObject().value(u"parts").toArray();
    AnswerPart part;
    for (const QJsonValue &item : parts) {
        if (!item[u"thought"].toBool())
            part.text += item[u"text"].toString();
    }
    part.finishReason = candidate.value(u"finishReason").toString();
    return part;
}

// Throws unless the finish reason is "STOP", the only one that ends an answer whole.
void throwIfCutOff(const ProviderClient &client, const QString &finishReason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    if (finishReason == QLatin1String("STOP"))
        return;
    throw IncompleteAnswerException(client.providerName,
                                    finishReason == QLatin1String("MAX_TOKENS") ? Reason::OutputLimit
                                                                                : Reason::Stopped,
                                    finishReason, text);
}

QCoro::Task<ChatMessage> completeOnce(ProviderClient client, HttpRequest request)
{
    const QJsonObject answer = co_await postForJson(client, std::move(request));
    const AnswerPart part = answerPart(client, answer);
    // An answer object without a finish reason carries no verdict to go by.
    if (!part.finishReason.isEmpty())
        throwIfCutOff(client, part.finishReason, part.text);
    co_return ChatMessage::ai(part.text);
}

// Gemini's stream has no end event of its own: the object carrying the finish reason is the last.
QCoro::AsyncGenerator<QString> streamPieces(ProviderClient client, HttpRequest request)
{
    QString answer;
    QString finishReason;
    QCORO_FOREACH(const SseEvent &event, postForEvents(client, std::move(request)))
    {
        AnswerPart part = answerPart(client, eventObject(client, event));
        if (!part.finishReason.isEmpty())
            finishReason = part.finishReason;
        if (!part.text.isEmpty()) {
            answer += part.text;
            co_yield std::move(part.text);
        }
    }
    if (finishReason.isEmpty())
        throw IncompleteAnswerException(client.providerName, IncompleteAnswerException::Reason::StreamEnded,
                                        {}, answer);
    throwIfCutOff(client, finishReason, answer);
}

} // namespace

GeminiChatModel::GeminiChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl)
    : ChatModel(std::move(options))
    , m_client{QStringLiteral("Gemini"), std::move(apiKey)}
    , m_baseUrl(std::move(baseUrl))
{
}

HttpRequest GeminiChatModel::request(const PromptValue &prompt, bool streamed) const
{
    QStringList system;
    QJsonArray contents;
    for (const ChatMessage &message : prompt.toChatMessages()) {
        if (message.role() == ChatMessage::Role::System)
            system.append(message.content());
        else
            contents.append(textContent(message.role() == ChatMessage::Role::Human ? QStringLiteral("user")
                                                                                   : QStringLiteral("model"),
                                        message.content()));
    }
    QJsonObject body{{QStringLiteral("contents"), contents}};
    if (!system.isEmpty())
        body.insert(QStringLiteral("systemInstruction"),
                    textContent({}, system.join(QStringLiteral("\n\n"))));
    if (temperature())
        body.insert(QStringLiteral("generationConfig"),
                    QJsonObject{{QStringLiteral("temperature"), *temperature()}});

    // The model id is a path segment: encoded, so no id can reach another path.
    const QString method =
        streamed ? QStringLiteral(":streamGenerateContent") : QStringLiteral(":generateContent");
    QUrl url = endpointUrl(m_baseUrl, QStringLiteral("/v1beta/models/") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(model())) + method);
    if (streamed)
        url.setQuery(QUrlQuery{{QStringLiteral("alt"), QStringLiteral("sse")}});
    return m_client.jsonPost(url, body, {{"x-goog-api-key", m_client.apiKey.toUtf8()}});
}

QCoro::Task<ChatMessage> GeminiChatModel::invoke(PromptValue prompt)
{
    return completeOnce(m_client, request(prompt, false));
}

QCoro::AsyncGenerator<QString> GeminiChatModel::stream(PromptValue prompt)
{
    return streamPieces(m_client, request(prompt, true));
}

} // namespace hl::llm
