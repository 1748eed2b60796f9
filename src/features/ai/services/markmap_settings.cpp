/*
 * Builds the mind-map settings by starting from the struct's defaults and replacing a text value
 * only when it passes its check, so a missing or malformed key leaves the default in place.
 */
#include "features/ai/services/markmap_settings.h"

#include <QRegularExpression>
#include <QSettings>

namespace hl {

namespace {

bool isHostName(const QString &host)
{
    // Both ends of the name must be a letter or digit, so "cdn.example.com:8080" matches, while
    // "-cdn", a full URL or a name with a path does not.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    return pattern.match(host).hasMatch();
}

bool isPlainFolderName(const QString &name)
{
    // The first character cannot be a dot, which rules out "." and "..", and no separator is
    // allowed, so the name stays a single folder level.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    return pattern.match(name).hasMatch();
}

bool isAssetBase(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() &&
           (scheme == u"qrc" || scheme == u"file" || scheme == u"https" || scheme == u"http");
}

} // namespace

MarkmapSettings MarkmapSettings::fromSettings()
{
    MarkmapSettings result;
    const QSettings settings;
    const QUrl assetBase(settings.value(QStringLiteral("markmap/assetBaseUrl")).toString());
    // An unset key gives an empty URL, which has no scheme and so fails the check.
    if (isAssetBase(assetBase))
        result.assetBaseUrl = assetBase;
    result.useCdn = settings.value(QStringLiteral("markmap/useCdn"), false).toBool();
    const QString cdnHost = settings.value(QStringLiteral("markmap/cdnHost")).toString();
    if (isHostName(cdnHost))
        result.cdnHost = cdnHost;
    const QString folder = settings.value(QStringLiteral("markmap/tempFolderName")).toString();
    if (isPlainFolderName(folder))
        result.tempFolderName = folder;
    return result;
}

} // namespace hl
