#pragma once

#include "llm/providers/provider_chat_model.h"
#include <QUrl>

#include <QString>
#include <QUrl>

namespace hl::llm {

// The OpenAI chat completions API, and every service that speaks it (xAI at "/v1", OpenRouter at
// "/api/v1"): POST {base}/chat/completions with the key as a bearer token; streamed answers are
// server-sent events of completion chunks ending in "[DONE]".
//
// Stream handling: comment lines (OpenRouter's keep-alives) and chunks without text (the role chunk,
// usage, reasoning, the finish chunk) are skipped; a chunk carrying "error" ends the answer with that
// error; a data line that is not JSON fails the stream, as the official clients do, because the text
// it carried would otherwise be silently missing from the answer. A finish reason that cuts the answer
// off ("length", "content_filter"), and a stream that ends without "[DONE]", throw
// IncompleteAnswerException after the pieces.
class OpenAIChatModel : public ProviderChatModel
{
public:
    OpenAIChatModel(QString apiKey, ChatModelOptions options, QUrl baseUrl,
                    QString providerName = QStringLiteral("OpenAI"));

private:
    HttpRequest request(const PromptValue &prompt, bool streamed) const override;
};

} // namespace hl::llm
