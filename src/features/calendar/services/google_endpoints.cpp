/*
 * Builds the addresses for Google requests: each base is the configured one or else a built-in
 * default, and the const methods append their path to a copy, so the stored bases never change.
 */
#include "features/calendar/services/google_endpoints.h"

#include "base/config/configured_web_address.h"

namespace hl {

namespace {

QUrl configuredOr(const char *variable, const char *settingsKey, const char *fallback)
{
    return configuredWebAddress(QLatin1String(variable), QLatin1String(settingsKey))
        .value_or(QUrl(QLatin1String(fallback)));
}

// The base address with `path` appended, whatever path the base already has.
QUrl below(QUrl base, const QString &path)
{
    // Read encoded and set back in tolerant mode, so an escape such as %2F in the base survives. A
    // base path of "/google" with "token" gives "/google/token"; an empty one gives "/token".
    QString joined = base.path(QUrl::FullyEncoded);
    if (!joined.endsWith(u'/'))
        joined += u'/';
    base.setPath(joined + path, QUrl::TolerantMode);
    return base;
}

} // namespace

GoogleEndpoints GoogleEndpoints::configured()
{
    return {
        .accounts = configuredOr("HL_GOOGLE_ACCOUNTS_BASE_URL", "google/accountsBaseUrl",
                                 "https://accounts.google.com"),
        .tokens =
            configuredOr("HL_GOOGLE_TOKEN_BASE_URL", "google/tokenBaseUrl", "https://oauth2.googleapis.com"),
        .api = configuredOr("HL_GOOGLE_API_BASE_URL", "google/apiBaseUrl", "https://www.googleapis.com"),
    };
}

QUrl GoogleEndpoints::authorizationUrl() const
{
    return below(accounts, QStringLiteral("o/oauth2/v2/auth"));
}

QUrl GoogleEndpoints::tokenUrl() const
{
    return below(tokens, QStringLiteral("token"));
}

QUrl GoogleEndpoints::calendarUrl(const QString &path) const
{
    // A slash inside an id must arrive as %2F, otherwise it splits the path into two segments.
    return below(api, QStringLiteral("calendar/v3/") + path);
}

} // namespace hl
