#include "features/ai/services/document_service_endpoints.h"

#include "base/config/environment.h"

#include <QSettings>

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

// A setting that is no web address is ignored rather than letting documents and keys go somewhere odd.
std::optional<QUrl> usable(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return url;
    return std::nullopt;
}

QUrl resolve(const Endpoint &endpoint)
{
    if (endpoint.override)
        return *endpoint.override;
    const QString variable = QLatin1String(endpoint.variable);
    if (const auto url = usable(qEnvironmentVariable(endpoint.variable)))
        return *url;
    if (const auto url = usable(environment().value(variable).value_or(QString())))
        return *url;
    if (const auto url = usable(QSettings().value(QLatin1String(endpoint.settingsKey)).toString()))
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
