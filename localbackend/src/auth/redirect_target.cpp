/*
 * Decides where a redirect may lead and attaches the outcome to it. Targets come from choose(),
 * and withCode() and withFragment() return changed copies, leaving the target itself as it was.
 */
#include "auth/redirect_target.h"

#include <QUrlQuery>

namespace hl::localbackend {

namespace {

bool isAllowed(const QUrl &url)
{
    // An empty request or a bare path such as "/reset" has no scheme and so ends at the site URL.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("app"))
        return true;
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // The whole host is compared, so "localhost.example" fails, while the port is free.
    const QString host = url.host();
    return web && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
                   host == QLatin1String("::1"));
}

} // namespace

RedirectTarget::RedirectTarget(QUrl url) : m_url(std::move(url))
{
}

RedirectTarget RedirectTarget::choose(const QString &requested, const QUrl &siteUrl)
{
    const QUrl url(requested, QUrl::StrictMode);
    return RedirectTarget(isAllowed(url) ? url : siteUrl);
}

QUrl RedirectTarget::withCode(const QString &code) const
{
    QUrl url = m_url;
    // Starts from the query already there: "?a=1" becomes "?a=1&code=...".
    QUrlQuery query(url);
    // Codes are URL-safe base64: nothing to escape.
    query.addQueryItem(QStringLiteral("code"), code);
    url.setQuery(query);
    return url;
}

QUrl RedirectTarget::withFragment(const QString &fragment) const
{
    QUrl url = m_url;
    url.setFragment(fragment, QUrl::StrictMode);
    return url;
}

} // namespace hl::localbackend
