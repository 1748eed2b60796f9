/*
 * Reads the project's settings from the environment, refusing a missing or unusable address or a
 * missing API key, and derives the key set's address from the project's.
 */
#include "project_services/project_settings.h"

#include "base/error/app_exception.h"

namespace hl::localbackend {

QUrl ProjectSettings::keySetUrl() const
{
    QUrl keys = url;
    QString path = keys.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    keys.setPath(path + QStringLiteral("/auth/v1/.well-known/jwks.json"));
    return keys;
}

ProjectSettings ProjectSettings::fromEnvironment()
{
    ProjectSettings settings;
    const QString address = qEnvironmentVariable("SUPABASE_URL").trimmed();
    settings.url = QUrl(address, QUrl::StrictMode);
    // Tested before the address's form, so a blank variable is reported as not set.
    if (address.isEmpty())
        throw AppException(QStringLiteral("SUPABASE_URL is not set: it names the project to serve"));
    if (!settings.url.isValid() || settings.url.host().isEmpty() ||
        (settings.url.scheme() != u"https" && settings.url.scheme() != u"http") || settings.url.hasQuery() ||
        settings.url.hasFragment())
        throw AppException(QStringLiteral("SUPABASE_URL is no http or https address: %1").arg(address));
    settings.apiKey = qEnvironmentVariable("SUPABASE_ANON_KEY").trimmed();
    if (settings.apiKey.isEmpty())
        throw AppException(QStringLiteral("SUPABASE_ANON_KEY is not set: the project's public API key"));
    // Unset gives an empty secret, not an error.
    settings.jwtSecret = qgetenv("SUPABASE_JWT_SECRET").trimmed();
    return settings;
}

} // namespace hl::localbackend
