#pragma once

#include "llm/chat_model.h"

#include <QString>

#include <memory>

namespace hl::localbackend {

// The chat model of a provider id ("openai", "anthropic", "gemini", "grok", "openRouter") and that
// provider's model id, called with `apiKey`; null for a provider it does not know.
std::unique_ptr<llm::ChatModel> providerChatModel(const QString &provider, const QString &modelName,
                                                  const QString &apiKey);

} // namespace hl::localbackend
