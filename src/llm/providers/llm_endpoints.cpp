#include "llm/providers/llm_endpoints.h"

#include "base/config/environment.h"

#include <QHash>
#include <QSettings>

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

// A setting that is no web address is ignored rather than letting keys go somewhere odd.
std::optional<QUrl> usable(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return url;
    return std::nullopt;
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
    const QString variable = environmentVariable(service);
    if (const auto url = usable(qEnvironmentVariable(qPrintable(variable))))
        return *url;
    if (const auto url = usable(environment().value(variable).value_or(QString())))
        return *url;
    if (const auto url = usable(QSettings().value(settingsKey(service)).toString()))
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
