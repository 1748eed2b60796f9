#pragma once

#include "llm/chat_model.h"
#include "llm/chat_model_options.h"

#include <QString>

#include <memory>

namespace hl::llm {

class LlmEndpoints;

// The chat model of a provider id ("openai", "anthropic", "gemini", "grok", "openRouter") with the
// provider's own model id in `options`, called with `apiKey` at the provider's address in `endpoints`;
// null for a provider it does not know.
std::unique_ptr<ChatModel> chatModelForProvider(const LlmEndpoints &endpoints, const QString &provider,
                                                const QString &apiKey, const ChatModelOptions &options);

} // namespace hl::llm
