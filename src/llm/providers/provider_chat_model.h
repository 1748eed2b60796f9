#pragma once

#include "base/net/http_request.h"
#include "llm/chat_model.h"
#include "llm/providers/answer_reading.h"
#include "llm/providers/provider_client.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace hl::llm {

// A chat model behind a provider's HTTP API. A call is one POST, its answer read as one JSON object
// or as an event stream; each provider says how its request is made and how its answers read.
//
// A stream that ends before the event the provider marks as the answer's end throws
// IncompleteAnswerException (StreamEnded) after its pieces; one that ends on a stop reason that cut
// the answer off throws it as the provider's reading says.
class ProviderChatModel : public ChatModel
{
public:
    QCoro::Task<ChatMessage> invoke(PromptValue prompt) final;
    QCoro::AsyncGenerator<QString> stream(PromptValue prompt) final;

    QUrl baseUrl() const { return m_baseUrl; }

protected:
    ProviderChatModel(QString providerName, QString apiKey, ChatModelOptions options, QUrl baseUrl,
                      AnswerReading reading);

    const ProviderClient &client() const { return m_client; }

    // The prompt's system messages joined by blank lines; empty when it has none.
    static QString systemText(const PromptValue &prompt);
    // The prompt's human and AI messages, in order.
    static QList<ChatMessage> turns(const PromptValue &prompt);

private:
    // The request of one call; `streamed` asks for an event stream.
    virtual HttpRequest request(const PromptValue &prompt, bool streamed) const = 0;

    ProviderClient m_client;
    QUrl m_baseUrl;
    AnswerReading m_reading;
};

} // namespace hl::llm
