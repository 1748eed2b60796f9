#pragma once

#include "llm/chat_model.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/provider_client.h"

#include <QString>
#include <QUrl>

namespace hl::llm {

// The Anthropic messages API: POST {base}/v1/messages with the headers "x-api-key" and
// "anthropic-version: 2023-06-01". System messages, wherever they stand, go joined into the "system"
// field; human and AI messages keep their order as "user" and "assistant" turns.
//
// Stream handling: text comes from content_block_delta events with a text_delta; message_stop ends
// the answer; an error event ends it with the provider's message; ping, the other known events and
// event types added later are skipped, as the API asks of clients. A known event whose data is not
// JSON fails the stream.
class AnthropicChatModel : public ChatModel
{
public:
    // The messages API requires an output limit. 4096 tokens holds a long researched answer with its
    // citations, and every current Claude model accepts it.
    static constexpr int defaultMaxTokens = 4096;
    static constexpr const char *apiVersion = "2023-06-01";

    AnthropicChatModel(QString apiKey, ChatModelOptions options,
                       QUrl baseUrl = LlmEndpoints::baseUrl(LlmService::Anthropic));

    QCoro::Task<ChatMessage> invoke(PromptValue prompt) override;
    QCoro::AsyncGenerator<QString> stream(PromptValue prompt) override;

    QUrl baseUrl() const { return m_baseUrl; }

private:
    HttpRequest request(const PromptValue &prompt, bool streamed) const;

    ProviderClient m_client;
    QUrl m_baseUrl;
};

} // namespace hl::llm
