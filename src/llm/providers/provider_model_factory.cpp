/*
 * Turns a provider id into a chat model for that service, with the base URL looked up at the
 * moment of creation. The address is handed over by value, so a later setBaseUrl() reaches only
 * models created afterwards.
 */
#include "llm/providers/provider_model_factory.h"

#include "llm/providers/anthropic_chat_model.h"
#include "llm/providers/gemini_chat_model.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/openai_chat_model.h"

namespace hl::llm {

std::unique_ptr<ChatModel> chatModelForProvider(const LlmEndpoints &endpoints, const QString &provider,
                                                const QString &apiKey, const ChatModelOptions &options)
{
    // Ids are compared exactly, including case: "openRouter" matches, "openrouter" does not.
    if (provider == u"openai")
        return std::make_unique<OpenAIChatModel>(apiKey, options, endpoints.baseUrl(LlmService::OpenAI));
    if (provider == u"anthropic")
        return std::make_unique<AnthropicChatModel>(apiKey, options,
                                                    endpoints.baseUrl(LlmService::Anthropic));
    if (provider == u"gemini")
        return std::make_unique<GeminiChatModel>(apiKey, options, endpoints.baseUrl(LlmService::Gemini));
    // This service shares the OpenAI protocol and class; the extra name makes error messages say
    // xAI instead of the default OpenAI.
    if (provider == u"grok")
        return std::make_unique<OpenAIChatModel>(apiKey, options, endpoints.baseUrl(LlmService::XAI),
                                                 QStringLiteral("xAI"));
    if (provider == u"openRouter")
        return std::make_unique<OpenAIChatModel>(apiKey, options, endpoints.baseUrl(LlmService::OpenRouter),
                                                 QStringLiteral("OpenRouter"));
    return nullptr;
}

} // namespace hl::llm
