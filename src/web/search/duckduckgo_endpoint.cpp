#include "web/search/duckduckgo_endpoint.h"

#include "base/config/configured_web_address.h"

#include <optional>

namespace hl::web {

namespace {

std::optional<QUrl> & override()
{
    static std::optional<QUrl> url;
    return url;
}

} // namespace

QUrl DuckDuckGoEndpoint::defaultUrl()
{
    return QUrl(QStringLiteral("https://html.duckduckgo.com/html/"));
}

QString DuckDuckGoEndpoint::environmentVariable()
{
    return QStringLiteral("HL_DUCKDUCKGO_URL");
}

QString DuckDuckGoEndpoint::settingsKey()
{
    return QStringLiteral("web/duckduckgoUrl");
}

QUrl DuckDuckGoEndpoint::url()
{
    if (override())
        return *override();
    if (const auto url = configuredWebAddress(environmentVariable(), settingsKey()))
        return *url;
    return defaultUrl();
}

void DuckDuckGoEndpoint::setUrl(const QUrl &url)
{
    override() = url;
}

void DuckDuckGoEndpoint::resetUrl()
{
    override().reset();
}

} // namespace hl::web
