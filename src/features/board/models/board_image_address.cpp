/*
 * Checks an address from a row against the backend's origin and public storage path, and returns
 * it unchanged or as an empty string.
 */
#include "features/board/models/board_image_address.h"

namespace hl {

namespace {

int portOf(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.port(scheme == u"https" ? 443 : (scheme == u"http" ? 80 : -1));
}

} // namespace

QString drawableImageAddress(const QString &stored, const QUrl &backendUrl)
{
    const QUrl address(stored, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty() ||
        !backendUrl.isValid() || backendUrl.host().isEmpty())
        return {};
    const bool sameOrigin = address.scheme().compare(backendUrl.scheme(), Qt::CaseInsensitive) == 0 &&
                            address.host().compare(backendUrl.host(), Qt::CaseInsensitive) == 0 &&
                            portOf(address) == portOf(backendUrl);
    // Dot segments are resolved first, so that no "../" climbs out of the public objects.
    const QString path = address.adjusted(QUrl::NormalizePathSegments).path();
    QString publicObjects = backendUrl.path();
    // Without this, a backend path ending in a slash would yield a double slash and match nothing.
    while (publicObjects.endsWith(u'/'))
        publicObjects.chop(1);
    publicObjects += QStringLiteral("/storage/v1/object/public/");
    // An address that normalizing would change is refused, not rewritten.
    if (sameOrigin && path == address.path() && path.startsWith(publicObjects))
        return stored;
    return {};
}

} // namespace hl
