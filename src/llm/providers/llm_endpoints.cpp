/*
 * Keeps one configurable base URL per model service. The fixed service list gives each service its
 * slot in the endpoint array, and one lower-case key per service yields both its environment
 * variable and its settings key. Reads and overrides find their slot by searching that list, so
 * list and array have to agree in order and length.
 */
#include "llm/providers/llm_endpoints.h"

#include <algorithm>

namespace hl::llm {

namespace {

// A position here is the index into m_endpoints, so a service added to the enum also needs an
// entry here, one in the constructor's list and a larger array.
constexpr std::array services{LlmService::OpenAI, LlmService::XAI, LlmService::OpenRouter,
                              LlmService::Anthropic, LlmService::Gemini};

// Stem of both configuration names: "xai" leads to HL_XAI_BASE_URL and llm/xaiBaseUrl. Changing a
// stem disconnects values already stored under the old names.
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

ConfiguredEndpoint endpointOf(LlmService service)
{
    return ConfiguredEndpoint(LlmEndpoints::environmentVariable(service), LlmEndpoints::settingsKey(service),
                              LlmEndpoints::defaultBaseUrl(service));
}

std::size_t indexOf(LlmService service)
{
    // A service absent from the list gives services.size(), which at() in the callers rejects with
    // std::out_of_range.
    return static_cast<std::size_t>(std::find(services.begin(), services.end(), service) - services.begin());
}

} // namespace

LlmEndpoints::LlmEndpoints()
    : m_endpoints{endpointOf(services[0]), endpointOf(services[1]), endpointOf(services[2]),
                  endpointOf(services[3]), endpointOf(services[4])}
{
}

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

QUrl LlmEndpoints::baseUrl(LlmService service) const
{
    return m_endpoints.at(indexOf(service)).url();
}

void LlmEndpoints::setBaseUrl(LlmService service, const QUrl &url)
{
    m_endpoints.at(indexOf(service)).setUrl(url);
}

void LlmEndpoints::resetBaseUrls()
{
    for (ConfiguredEndpoint &endpoint : m_endpoints)
        endpoint.resetUrl();
}

const Provider<std::shared_ptr<LlmEndpoints>> llmEndpointsProvider{[](Ref &) {
    return std::make_shared<LlmEndpoints>();
}};

} // namespace hl::llm
