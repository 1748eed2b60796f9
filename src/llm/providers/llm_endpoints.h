#pragma once

#include "llm/providers/llm_service.h"

#include <QString>
#include <QUrl>

namespace hl::llm {

// Where each service is reached. The first of these that is set and is an http(s) URL wins:
//   1. setBaseUrl() in this process (tests point the adapters at loopback fakes);
//   2. the environment variable, in the process environment or the app's `.env`:
//      HL_OPENAI_BASE_URL, HL_XAI_BASE_URL, HL_OPENROUTER_BASE_URL, HL_ANTHROPIC_BASE_URL,
//      HL_GEMINI_BASE_URL;
//   3. the QSettings key "llm/<service>BaseUrl" ("llm/openaiBaseUrl", "llm/xaiBaseUrl", ...);
//   4. the service's public endpoint (defaultBaseUrl()).
// OpenAI-style bases include the version path ("https://api.openai.com/v1"); the Anthropic and Gemini
// bases are the bare hosts, the adapters add "/v1/messages" and "/v1beta/models/...".
class LlmEndpoints
{
public:
    static QUrl baseUrl(LlmService service);
    static QUrl defaultBaseUrl(LlmService service);

    static void setBaseUrl(LlmService service, const QUrl &url);
    static void resetBaseUrls();

    // The environment variable and the settings key consulted for `service`.
    static QString environmentVariable(LlmService service);
    static QString settingsKey(LlmService service);
};

} // namespace hl::llm
