#include "llm/providers/llm_endpoints.h"

#include "base/config/configured_web_address.h"

#include <QHash>

namespace hl::llm {

namespace {

QHash<LlmService, QUrl> &overrides()
{
    static QHash<LlmService, QUrl> urls;
    return urls;
}

QString serviceKey(LlmService service)
{
    switch (service) {
    case LlmService::OpenAI:
        return QStringLiteral("openai");
    case LlmService::XAI:
        return QStringLiteral("xai");
    case LlmService::OpenRouter:
        return QStringLiteral("openrouter");
    case LlmService::Anthropic:
        return QStringLiteral("anthropic");
    case LlmService::Gemini:
        return QStringLiteral("gemini");
    }
    return {};
}

} // namespace

QUrl LlmEndpoints::defaultBaseUrl(LlmService service)
{
    switch (service) {
    case LlmService::OpenAI:
        return QUrl(QStringLiteral("https://api.openai.com/v1"));
    case LlmService::XAI:
        return QUrl(QStringLiteral("https://api.x.ai/v1"));
    case LlmService::OpenRouter:
        return QUrl(QStringLiteral("https://openrouter.ai/api/v1"));
    case LlmService::Anthropic:
        return QUrl(QStringLiteral("https://api.anthropic.com"));
    case LlmService::Gemini:
        return QUrl(QStringLiteral("https://generativelanguage.googleapis.com"));
    }
    return {};
}

QString LlmEndpoints::environmentVariable(LlmService service)
{
    return QStringLiteral("HL_%1_BASE_URL").arg(serviceKey(service).toUpper());
}

QString LlmEndpoints::settingsKey(LlmService service)
{
    return QStringLiteral("llm/%1BaseUrl").arg(serviceKey(service));
}

QUrl LlmEndpoints::baseUrl(LlmService service)
{
    if (const auto it = overrides().constFind(service); it != overrides().constEnd())
        return *it;
    if (const auto url = configuredWebAddress(environmentVariable(service), settingsKey(service)))
        return *url;
    return defaultBaseUrl(service);
}

void LlmEndpoints::setBaseUrl(LlmService service, const QUrl &url)
{
    overrides().insert(service, url);
}

void LlmEndpoints::resetBaseUrls()
{
    overrides().clear();
}

} // namespace hl::llm
