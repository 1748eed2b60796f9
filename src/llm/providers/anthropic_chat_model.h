#pragma once

#include "llm/providers/provider_chat_model.h"
#include <QUrl>

#include <QString>
#include <QUrl>

namespace hl::llm {

// The Anthropic messages API: POST {base}/v1/messages with the headers "x-api-key" and
// "anthropic-version: 2023-06-01". System messages, wherever they stand, go joined into the "system"
// field; human and AI messages keep their order as "user" and "assistant" turns.
//
// The output limit sent ("max_tokens", which the API requires) is the model's own maximum, from
// AnthropicOutputLimits.
//
// Stream handling: text comes from content_block_delta events with a text_delta; message_stop ends
// the answer; an error event ends it with the provider's message; ping, the other known events and
// event types added later are skipped, as the API asks of clients. A known event whose data is not
// JSON fails the stream. An answer whose stop reason is "max_tokens" (or another that cuts it off), and
// a stream that ends before message_stop, throw IncompleteAnswerException after their pieces.
class AnthropicChatModel : public ProviderChatModel
{
public:
    static constexpr const char *apiVersion = "2023-06-01";

    AnthropicChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl);

private:
    HttpRequest request(const PromptValue &prompt, bool streamed) const override;
};

} // namespace hl::llm
