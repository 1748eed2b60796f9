/*
 * Runs a chat call for any provider: the derived class builds the request, a coroutine sends it,
 * and the provider's reading functions turn the response into text. The request is built before
 * the coroutine is entered, and client, request and reading are handed over by value, so a running
 * call does not use the model object again.
 */
#include "llm/providers/provider_chat_model.h"

#include "llm/incomplete_answer_exception.h"

#include <QStringList>

namespace hl::llm {

namespace {

QCoro::Task<ChatMessage> completeOnce(ProviderClient client, HttpRequest request, AnswerReading reading)
{
    const QJsonObject answer = co_await postForJson(client, std::move(request));
    co_return ChatMessage::ai(reading.answerText(client, answer));
}

QCoro::AsyncGenerator<QString> streamPieces(ProviderClient client, HttpRequest request, AnswerReading reading)
{
    QString answer;
    QString stopReason;
    bool ended = false;
    QCORO_FOREACH(const SseEvent &event, postForEvents(client, std::move(request)))
    {
        AnswerReading::Event read = reading.streamEvent(client, event);
        // A later event without a reason must not erase one already seen, because the reason can
        // arrive before the event that ends the stream.
        if (!read.stopReason.isEmpty())
            stopReason = read.stopReason;
        if (!read.piece.isEmpty()) {
            // Has to come before the move below empties the piece; the exceptions after the loop
            // carry this text as the partial answer.
            answer += read.piece;
            co_yield std::move(read.piece);
        }
        if (read.ended) {
            ended = true;
            break;
        }
    }
    if (!ended)
        throw IncompleteAnswerException(client.providerName, IncompleteAnswerException::Reason::StreamEnded,
                                        {}, answer);
    // Checked after the loop, so the consumer has received each piece before a cut-off is thrown.
    reading.throwIfCutOff(client, stopReason, answer);
}

} // namespace

ProviderChatModel::ProviderChatModel(QString providerName, QString apiKey, ChatModelOptions options,
                                     QUrl baseUrl, AnswerReading reading)
    : ChatModel(std::move(options))
    , m_client{std::move(providerName), std::move(apiKey)}
    , m_baseUrl(std::move(baseUrl))
    , m_reading(reading)
{
}

QCoro::Task<ChatMessage> ProviderChatModel::invoke(PromptValue prompt)
{
    return completeOnce(m_client, request(prompt, false), m_reading);
}

QCoro::AsyncGenerator<QString> ProviderChatModel::stream(PromptValue prompt)
{
    return streamPieces(m_client, request(prompt, true), m_reading);
}

QString ProviderChatModel::systemText(const PromptValue &prompt)
{
    QStringList system;
    for (const ChatMessage &message : prompt.toChatMessages()) {
        if (message.role() == ChatMessage::Role::System)
            system.append(message.content());
    }
    return system.join(QStringLiteral("\n\n"));
}

QList<ChatMessage> ProviderChatModel::turns(const PromptValue &prompt)
{
    QList<ChatMessage> turns = prompt.toChatMessages();
    turns.removeIf([](const ChatMessage &message) { return message.role() == ChatMessage::Role::System; });
    return turns;
}

} // namespace hl::llm
