/*
 * Tests each source in turn with usable(), so a malformed variable does not hide a good entry
 * further down.
 */
#include "base/config/configured_web_address.h"

#include "base/config/environment.h"

#include <QSettings>

namespace hl {

namespace {

std::optional<QUrl> usable(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return url;
    return std::nullopt;
}

} // namespace

std::optional<QUrl> configuredWebAddress(const QString &variable, const QString &settingsKey)
{
    if (const auto url = usable(qEnvironmentVariable(qPrintable(variable))))
        return url;
    if (const auto url = usable(environment().value(variable).value_or(QString())))
        return url;
    return usable(QSettings().value(settingsKey).toString());
}

} // namespace hl
