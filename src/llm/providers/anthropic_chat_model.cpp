/*
 * Translates between the program's prompts and the Anthropic messages API. request() builds the
 * JSON body and headers for both one-shot and streamed calls. Answers are read by free functions
 * handed to the base class: answerText() takes a whole answer, streamEvent() one event at a time,
 * and throwIfCutOff() judges the stop reason. Reported errors and cut-off answers become
 * exceptions, so they are not mistaken for text.
 */
#include "llm/providers/anthropic_chat_model.h"

#include "llm/incomplete_answer_exception.h"
#include "llm/providers/anthropic_output_limits.h"
#include "llm/providers/endpoint_url.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::llm {

namespace {

QString textOf(const QJsonArray &contentBlocks)
{
    QString text;
    for (const QJsonValue &block : contentBlocks) {
        // Blocks of other types are skipped, and the text blocks are joined with no separator.
        if (block[u"type"] == QLatin1String("text"))
            text += block[u"text"].toString();
    }
    return text;
}

// Throws when the stop reason says the answer was cut off; "end_turn", "stop_sequence" and the
// others end it.
void throwIfCutOff(const ProviderClient &client, const QString &reason, const QString &text)
{
    using Reason = IncompleteAnswerException::Reason;
    // The text read so far travels in the exception. A reason not listed here or below, including
    // an empty one, counts as a normal end.
    if (reason == QLatin1String("max_tokens") || reason == QLatin1String("model_context_window_exceeded"))
        throw IncompleteAnswerException(client.providerName, Reason::OutputLimit, reason, text);
    if (reason == QLatin1String("refusal") || reason == QLatin1String("pause_turn"))
        throw IncompleteAnswerException(client.providerName, Reason::Stopped, reason, text);
}

QString answerText(const ProviderClient &client, const QJsonObject &answer)
{
    // This goes before the content check, since an error object without content would otherwise be
    // reported as malformed and lose the provider's message.
    if (answer.value(u"type") == QLatin1String("error"))
        throw client.reportedError(answer);
    if (!answer.value(u"content").isArray())
        throw client.malformed(QStringLiteral("an answer without content"));
    const QString text = textOf(answer.value(u"content").toArray());
    throwIfCutOff(client, answer.value(u"stop_reason").toString(), text);
    return text;
}

AnswerReading::Event streamEvent(const ProviderClient &client, const SseEvent &event)
{
    // The end marker is recognised by its event name alone, so its data is not parsed.
    if (event.event == QLatin1String("message_stop"))
        return {.ended = true};
    if (event.event == QLatin1String("error"))
        throw client.reportedError(eventObject(client, event));
    if (event.event == QLatin1String("content_block_delta")) {
        const QJsonObject delta = eventObject(client, event).value(u"delta").toObject();
        // Deltas of other types fall through to the empty event at the end and add nothing to the
        // answer.
        if (delta.value(u"type") == QLatin1String("text_delta"))
            return {.piece = delta.value(u"text").toString()};
    } else if (event.event == QLatin1String("content_block_start")) {
        // A text block can already carry text when it opens; ignoring it would drop the start of
        // that block.
        const QJsonObject block = eventObject(client, event).value(u"content_block").toObject();
        if (block.value(u"type") == QLatin1String("text"))
            return {.piece = block.value(u"text").toString()};
    } else if (event.event == QLatin1String("message_delta")) {
        // The stop reason comes in an event of its own, apart from the text. A null or absent one
        // reads as an empty string, meaning none was given.
        return {.stopReason = eventObject(client, event).value(u"delta")[u"stop_reason"].toString()};
    }
    return {};
}

} // namespace

AnthropicChatModel::AnthropicChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl)
    : ProviderChatModel(
          QStringLiteral("Anthropic"), std::move(apiKey), std::move(options), std::move(baseUrl),
          {.answerText = answerText, .streamEvent = streamEvent, .throwIfCutOff = throwIfCutOff})
{
}

HttpRequest AnthropicChatModel::request(const PromptValue &prompt, bool streamed) const
{
    QJsonArray messages;
    for (const ChatMessage &message : turns(prompt)) {
        // Any role but Human is sent as "assistant", so this relies on turns() leaving system
        // messages out; they are added separately below.
        const bool human = message.role() == ChatMessage::Role::Human;
        messages.append(QJsonObject{
            {QStringLiteral("role"), human ? QStringLiteral("user") : QStringLiteral("assistant")},
            {QStringLiteral("content"), message.content()}});
    }
    QJsonObject body{{QStringLiteral("model"), model()},
                     {QStringLiteral("max_tokens"), AnthropicOutputLimits::maxOutputTokens(model())},
                     {QStringLiteral("messages"), messages}};
    // With no system text the field is left out instead of being sent empty.
    if (const QString system = systemText(prompt); !system.isEmpty())
        body.insert(QStringLiteral("system"), system);
    // This tests whether a temperature was set, not its value, so an explicit 0 is still sent.
    if (temperature())
        body.insert(QStringLiteral("temperature"), *temperature());
    // Apart from this flag, streamed and one-shot calls send the same body.
    if (streamed)
        body.insert(QStringLiteral("stream"), true);
    return client().jsonPost(endpointUrl(baseUrl(), QStringLiteral("/v1/messages")), body,
                             {{"x-api-key", client().apiKey.toUtf8()}, {"anthropic-version", apiVersion}});
}

} // namespace hl::llm
