#include "llm/providers/gemini_chat_model.h"

#include "llm/incomplete_answer_exception.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>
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
void throwIfGeminiCutOff(const ProviderClient &client, const QString &finishReason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    if (finishReason == QLatin1String("STOP"))
        return;
    throw IncompleteAnswerException(client.providerName,
                                    finishReason == QLatin1String("MAX_TOKENS") ? Reason::OutputLimit
                                                                                : Reason::Stopped,
                                    finishReason, text);
}

QString geminiAnswerText(const ProviderClient &client, const QJsonObject &answer)
{
    const AnswerPart part = answerPart(client, answer);
    // An answer object without a finish reason carries no verdict to go by.
    if (!part.finishReason.isEmpty())
        throwIfGeminiCutOff(client, part.finishReason, part.text);
    return part.text;
}

// Gemini's stream has no end event of its own: the object carrying the finish reason is the last.
AnswerReading::Event geminiStreamEvent(const ProviderClient &client, const SseEvent &event)
{
    AnswerPart part = answerPart(client, eventObject(client, event));
    const bool last = !part.finishReason.isEmpty();
    return {.piece = std::move(part.text), .stopReason = std::move(part.finishReason), .ended = last};
}

} // namespace

GeminiChatModel::GeminiChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl)
    : ProviderChatModel(QStringLiteral("Gemini"), std::move(apiKey), std::move(options), std::move(baseUrl),
                        {.answerText = geminiAnswerText,
                         .streamEvent = geminiStreamEvent,
                         .throwIfCutOff = throwIfGeminiCutOff})
{
}

HttpRequest GeminiChatModel::request(const PromptValue &prompt, bool streamed) const
{
    QJsonArray contents;
    for (const ChatMessage &message : turns(prompt))
        contents.append(textContent(message.role() == ChatMessage::Role::Human ? QStringLiteral("user")
                                                                               : QStringLiteral("model"),
                                    message.content()));
    QJsonObject body{{QStringLiteral("contents"), contents}};
    if (const QString system = systemText(prompt); !system.isEmpty())
        body.insert(QStringLiteral("systemInstruction"), textContent({}, system));
    if (temperature())
        body.insert(QStringLiteral("generationConfig"),
                    QJsonObject{{QStringLiteral("temperature"), *temperature()}});

    // The model id is a path segment: encoded, so no id can reach another path.
    const QString method =
        streamed ? QStringLiteral(":streamGenerateContent") : QStringLiteral(":generateContent");
    QUrl url = endpointUrl(baseUrl(), QStringLiteral("/v1beta/models/") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(model())) + method);
    if (streamed)
        url.setQuery(QUrlQuery{{QStringLiteral("alt"), QStringLiteral("sse")}});
    return client().jsonPost(url, body, {{"x-goog-api-key", client().apiKey.toUtf8()}});
}

} // namespace hl::llm
