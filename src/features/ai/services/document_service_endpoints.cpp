#include "features/ai/services/document_service_endpoints.h"

#include "base/config/configured_web_address.h"

#include <optional>

namespace hl {

namespace {

struct Endpoint
{
    const char *variable;
    const char *settingsKey;
    const char *defaultUrl;
    std::optional<QUrl> override;
};

Endpoint &upstage()
{
    static Endpoint endpoint{"HL_UPSTAGE_BASE_URL", "documents/upstageBaseUrl", "https://api.upstage.ai", {}};
    return endpoint;
}

Endpoint &excelParser()
{
    static Endpoint endpoint{"HL_EXCEL_PARSER_BASE_URL", "documents/excelParserBaseUrl", "", {}};
    return endpoint;
}

QUrl resolve(const Endpoint &endpoint)
{
    if (endpoint.override)
        return *endpoint.override;
    if (const auto url =
            configuredWebAddress(QLatin1String(endpoint.variable), QLatin1String(endpoint.settingsKey)))
        return *url;
    return QUrl(QLatin1String(endpoint.defaultUrl));
}

} // namespace

QUrl DocumentServiceEndpoints::upstageBaseUrl()
{
    return resolve(upstage());
}

QUrl DocumentServiceEndpoints::excelParserBaseUrl()
{
    return resolve(excelParser());
}

void DocumentServiceEndpoints::setUpstageBaseUrl(const QUrl &url)
{
    upstage().override = url;
}

void DocumentServiceEndpoints::setExcelParserBaseUrl(const QUrl &url)
{
    excelParser().override = url;
}

void DocumentServiceEndpoints::resetBaseUrls()
{
    upstage().override.reset();
    excelParser().override.reset();
}

} // namespace hl
