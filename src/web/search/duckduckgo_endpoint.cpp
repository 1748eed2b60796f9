#include "web/search/duckduckgo_endpoint.h"

#include "base/config/environment.h"

#include <QSettings>

#include <optional>

namespace hl::web {

namespace {

std::optional<QUrl> & override()
{
    static std::optional<QUrl> url;
    return url;
}

std::optional<QUrl> usable(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return url;
    return std::nullopt;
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
    if (const auto url = usable(qEnvironmentVariable(qPrintable(environmentVariable()))))
        return *url;
    if (const auto url = usable(environment().value(environmentVariable()).value_or(QString())))
        return *url;
    if (const auto url = usable(QSettings().value(settingsKey()).toString()))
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
