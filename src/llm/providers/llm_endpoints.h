#pragma once

#include "base/config/configured_endpoint.h"
#include "base/state/provider.h"
#include "llm/providers/llm_service.h"

#include <QString>
#include <QUrl>

#include <array>
#include <memory>

namespace hl::llm {

// Where each model service is reached, each a ConfiguredEndpoint: setBaseUrl() on this object, then
// the variables HL_OPENAI_BASE_URL, HL_XAI_BASE_URL, HL_OPENROUTER_BASE_URL, HL_ANTHROPIC_BASE_URL,
// HL_GEMINI_BASE_URL, then the QSettings keys "llm/<service>BaseUrl" ("llm/openaiBaseUrl", ...), then
// the service's public endpoint (defaultBaseUrl()).
// OpenAI-style bases include the version path ("https://api.openai.com/v1"); the Anthropic and Gemini
// bases are the bare hosts, the adapters add "/v1/messages" and "/v1beta/models/...".
class LlmEndpoints
{
public:
    LlmEndpoints();

    QUrl baseUrl(LlmService service) const;
    void setBaseUrl(LlmService service, const QUrl &url);
    void resetBaseUrls();

    static QUrl defaultBaseUrl(LlmService service);
    // The environment variable and the settings key consulted for `service`.
    static QString environmentVariable(LlmService service);
    static QString settingsKey(LlmService service);

private:
    std::array<ConfiguredEndpoint, 5> m_endpoints;
};

// The model services' addresses of one app (or test).
extern const Provider<std::shared_ptr<LlmEndpoints>> llmEndpointsProvider;

} // namespace hl::llm
