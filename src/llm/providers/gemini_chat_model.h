#pragma once

#include "llm/providers/provider_chat_model.h"
#include <QUrl>

#include <QString>
#include <QUrl>

namespace hl::llm {

// The Gemini API: POST {base}/v1beta/models/{model}:streamGenerateContent?alt=sse, or
// :generateContent for one answer. The key travels in the "x-goog-api-key" header, never in the query,
// so it cannot end up in a logged address. System messages go joined into "systemInstruction"; human
// and AI messages become "user" and "model" contents; the temperature goes in "generationConfig".
//
// Stream handling: every event is one answer object; its text parts are joined into one piece (thought
// parts are left out), and objects without text (usage only, the finish marker) are skipped. An object
// carrying "error" ends the answer with that error, a blocked prompt ends it naming the block reason,
// and data that is not JSON fails the stream. The object carrying "finishReason" is the stream's last:
// any reason but "STOP" ("MAX_TOKENS", "SAFETY", ...), and a stream that ends without one, throw
// IncompleteAnswerException after the pieces.
class GeminiChatModel : public ProviderChatModel
{
public:
    GeminiChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl);

private:
    HttpRequest request(const PromptValue &prompt, bool streamed) const override;
};

} // namespace hl::llm
