/*
 * Maps a provider id to a newly made chat model that the caller owns, handing each the same
 * options and the caller's key. The ids are compared case-sensitively, so "openrouter" gives null
 * just as an unknown provider does, and callers must check for it.
 */
#include "webchat/provider_chat_models.h"

#include "llm/providers/anthropic_chat_model.h"
#include "llm/providers/gemini_chat_model.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/openai_chat_model.h"

namespace hl::localbackend {

std::unique_ptr<llm::ChatModel> providerChatModel(const QString &provider, const QString &modelName,
                                                  const QString &apiKey)
{
    const llm::ChatModelOptions options{modelName, 0.3};
    if (provider == u"openai")
        return std::make_unique<llm::OpenAIChatModel>(apiKey, options);
    if (provider == u"anthropic")
        return std::make_unique<llm::AnthropicChatModel>(apiKey, options);
    if (provider == u"gemini")
        return std::make_unique<llm::GeminiChatModel>(apiKey, options);
    // Grok and OpenRouter are reached through the OpenAI model class, with only the base address
    // and the name passed along being different.
    if (provider == u"grok")
        return std::make_unique<llm::OpenAIChatModel>(
            apiKey, options, llm::LlmEndpoints::baseUrl(llm::LlmService::XAI), QStringLiteral("xAI"));
    if (provider == u"openRouter")
        return std::make_unique<llm::OpenAIChatModel>(apiKey, options,
                                                      llm::LlmEndpoints::baseUrl(llm::LlmService::OpenRouter),
                                                      QStringLiteral("OpenRouter"));
    return nullptr;
}

} // namespace hl::localbackend
