/*
 * Maps the display name of a chat model to the provider that serves it, the id that provider
 * expects and the API key to use, and builds the chat model from these. The name is the shared key
 * of separate tables and comparisons, matched exactly and with case, so a new model has to be
 * added to each of them. User keys come from the profile, while the OpenRouter key is fetched from
 * a backend function. A caller gets the key first and passes it to the factory method with the
 * same display name.
 */
#include "features/ai/services/llm_model_service.h"

#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/provider_model_factory.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

namespace hl {

namespace {

const QHash<QString, QString> &modelIds()
{
    // Built once, on first use, and then handed out by reference. A QHash has no dependable order,
    // which is why modelNames() spells out its own list instead of returning these keys.
    static const QHash<QString, QString> ids{
        {QStringLiteral("OpenAI-4.1"), QStringLiteral("gpt-4.1")},
        {QStringLiteral("OpenAI-oss-120B"), QStringLiteral("openai/gpt-oss-120b")},
        {QStringLiteral("Claude-4-sonnet"), QStringLiteral("claude-sonnet-4-20250514")},
        {QStringLiteral("Claude-3.5-haiku"), QStringLiteral("claude-3-5-haiku-latest")},
        {QStringLiteral("Gemini-2.5-pro"), QStringLiteral("gemini-2.5-pro")},
        {QStringLiteral("Gemini-2.5-flash"), QStringLiteral("gemini-2.5-flash")},
        {QStringLiteral("Grok-3"), QStringLiteral("grok-3")},
        {QStringLiteral("Grok-3-mini"), QStringLiteral("grok-3-mini")},
    };
    return ids;
}

QString storedKey(const std::optional<QString> &key, const QString &missingMessage)
{
    // Absent and empty are treated alike, so a profile field saved as "" gives the provider's
    // "missing" message rather than a request with a blank key.
    if (!key || key->isEmpty())
        throw AppException(missingMessage);
    return *key;
}

} // namespace

QStringList LLMModelService::modelNames()
{
    return {QStringLiteral("OpenAI-4.1"),      QStringLiteral("OpenAI-oss-120B"),
            QStringLiteral("Claude-4-sonnet"), QStringLiteral("Claude-3.5-haiku"),
            QStringLiteral("Gemini-2.5-pro"),  QStringLiteral("Gemini-2.5-flash"),
            QStringLiteral("Grok-3"),          QStringLiteral("Grok-3-mini")};
}

QString LLMModelService::getProvider(const QString &displayName)
{
    if (displayName == u"OpenAI-4.1")
        return QStringLiteral("openai");
    if (displayName == u"OpenAI-oss-120B")
        return QStringLiteral("openRouter");
    if (displayName == u"Claude-4-sonnet" || displayName == u"Claude-3.5-haiku")
        return QStringLiteral("anthropic");
    if (displayName == u"Gemini-2.5-pro" || displayName == u"Gemini-2.5-flash")
        return QStringLiteral("gemini");
    if (displayName == u"Grok-3" || displayName == u"Grok-3-mini")
        return QStringLiteral("grok");
    // Reached when a name is in none of the comparisons above, including one that was added to
    // modelNames() alone.
    throw AppException(u"Unsupported model selected: " + displayName);
}

QString LLMModelService::getActualModelName(const QString &displayName)
{
    // Looks up the whole name: "Claude-3.5-haiku" gives "claude-3-5-haiku-latest", whereas
    // "claude-3.5-haiku" is not found and throws.
    const auto it = modelIds().constFind(displayName);
    if (it == modelIds().constEnd())
        throw AppException(u"Unknown or unsupported model: " + displayName);
    return *it;
}

// The name and profile are taken by value so that they outlive a suspension of the coroutine. The
// container is only referenced and must stay alive until the task is done. Exceptions reach the
// caller when it awaits the task.
QCoro::Task<QString> LLMModelService::getApiKey(ProviderContainer &providers, QString displayName,
                                                UserProfileModel profile)
{
    if (displayName == u"OpenAI-4.1")
        co_return storedKey(profile.openaiApiKey, QStringLiteral("OpenAI API Key is missing"));
    if (displayName == u"Claude-4-sonnet" || displayName == u"Claude-3.5-haiku")
        co_return storedKey(profile.anthropicApiKey, QStringLiteral("Anthropic API Key is missing"));
    if (displayName == u"Gemini-2.5-pro" || displayName == u"Gemini-2.5-flash")
        co_return storedKey(profile.geminiApiKey, QStringLiteral("Gemini API Key is missing"));
    if (displayName == u"OpenAI-oss-120B") {
        // The one branch that suspends. A failed fetch arrives as nullopt, so storedKey reports it
        // just like a key that was never set.
        const std::optional<QString> key = co_await _getDefaultOpenRouterKey(providers);
        co_return storedKey(key, QStringLiteral("OpenRouter API Key is missing"));
    }
    if (displayName == u"Grok-3" || displayName == u"Grok-3-mini")
        co_return storedKey(profile.grokApiKey, QStringLiteral("Grok API Key is missing"));
    throw AppException(u"Unsupported model selected: " + displayName);
}

QCoro::Task<std::optional<QString>> LLMModelService::_getDefaultOpenRouterKey(ProviderContainer &providers)
{
    printLine(QStringLiteral("🔥API가져오기"));
    try {
        const QJsonValue data = co_await providers.read(backendClientProvider)
                                    ->functions()
                                    .invoke(QStringLiteral("get-openrouter-key"));
        // An empty answer, like a missing "apiKey" further down, means that there is no key and is
        // not logged. A malformed answer throws into the catch below, so it leaves a warning
        // before it too becomes nullopt.
        if (data.isNull() || data.isUndefined())
            co_return std::nullopt;
        if (!data.isObject())
            throw AppException(QStringLiteral("the answer is not a map"));
        const QJsonValue key = data.toObject().value(u"apiKey");
        if (key.isNull() || key.isUndefined())
            co_return std::nullopt;
        if (!key.isString())
            throw AppException(QStringLiteral("apiKey is not text"));
        co_return key.toString();
    } catch (...) {
        // getApiKey turns the missing key into "OpenRouter API Key is missing", which the user sees.
        printWarning(u"Failed to get default OpenRouter key: " + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

std::unique_ptr<llm::ChatModel> LLMModelService::createChatModel(const llm::LlmEndpoints &endpoints,
                                                                 const QString &apiKey,
                                                                 const QString &displayName,
                                                                 double temperature)
{
    // The model id first: a provider's own id passed by mistake is reported as an unknown model.
    const llm::ChatModelOptions options{getActualModelName(displayName), temperature};
    // For "Grok-3-mini" the options carry the id "grok-3-mini" and the provider is "grok". The
    // factory signals a provider it cannot serve with a null pointer, which is turned into an
    // exception here so that callers get a usable model or an error.
    std::unique_ptr<llm::ChatModel> model =
        llm::chatModelForProvider(endpoints, getProvider(displayName), apiKey, options);
    if (model)
        return model;
    throw AppException(u"Unsupported provider for model: " + displayName);
}

} // namespace hl
