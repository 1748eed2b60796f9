#include "llm/providers/gemini_chat_model.h"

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

// The answer text of one response object; throws what the object reports instead of an answer.
QString answerText(const ProviderClient &client, const QJsonObject &response)
{
    if (const QJsonValue error = response.value(u"error"); !error.isUndefined() && !error.isNull())
        throw client.reportedError(response);
    const QString blockReason = response.value(u"promptFeedback").toObject().value(u"blockReason").toString();
    if (!blockReason.isEmpty())
        throw LlmException(QStringLiteral("%1 API error: the prompt was blocked (%2)")
                               .arg(client.providerName, blockReason));
    const QJsonArray parts = response.value(u"candidates")
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(u"content")
                                 .toObject()
                                 .value(u"parts")
                                 .toArray();
    QString text;
    for (const QJsonValue &part : parts) {
        if (!part[u"thought"].toBool())
            text += part[u"text"].toString();
    }
    return text;
}

QCoro::Task<ChatMessage> completeOnce(ProviderClient client, HttpRequest request)
{
    const QJsonObject answer = co_await postForJson(client, std::move(request));
    co_return ChatMessage::ai(answerText(client, answer));
}

QCoro::AsyncGenerator<QString> streamPieces(ProviderClient client, HttpRequest request)
{
    QCORO_FOREACH(const SseEvent &event, postForEvents(client, std::move(request)))
    {
        QString piece = answerText(client, eventObject(client, event));
        if (!piece.isEmpty())
            co_yield std::move(piece);
    }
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
