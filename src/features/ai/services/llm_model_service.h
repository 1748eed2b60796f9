#pragma once

#include "features/accounts/models/user_profile_model.h"
#include "llm/chat_model.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
namespace llm {
class LlmEndpoints;
}

// The chat models a user can pick, known by their display names: which provider serves each, the id
// the provider expects, where its key comes from, and the factory of its chat model. Every failure
// throws AppException with a message fit to show.
class LLMModelService
{
public:
    // The eight display names in the order the picker lists them.
    static QStringList modelNames();

    // "openai", "openRouter", "anthropic", "gemini" or "grok".
    static QString getProvider(const QString &displayName);
    static QString getActualModelName(const QString &displayName);

    // The key exactly as stored (not trimmed, not checked). The shared key of "OpenAI-oss-120B" is
    // fetched on every call, through the backend client of `providers`, and never kept.
    static QCoro::Task<QString> getApiKey(ProviderContainer &providers, QString displayName,
                                          UserProfileModel profile);

    // The model at its service's address in `endpoints` (llm::llmEndpointsProvider's).
    static std::unique_ptr<llm::ChatModel> createChatModel(const llm::LlmEndpoints &endpoints,
                                                           const QString &apiKey, const QString &displayName,
                                                           double temperature = 0.1);

private:
    // Never throws: a failure prints a line and gives no key.
    static QCoro::Task<std::optional<QString>> _getDefaultOpenRouterKey(ProviderContainer &providers);
};

} // namespace hl
