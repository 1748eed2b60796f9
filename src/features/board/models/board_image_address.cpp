#include "features/board/models/board_image_address.h"

#include <QUrl>

namespace hl {

QString drawableImageAddress(const QString &stored)
{
    const QUrl address(stored, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return {};
    const QString scheme = address.scheme().toLower();
    const bool publicStorage = address.path().startsWith(QStringLiteral("/storage/v1/object/public/"));
    if (scheme == u"https" || (scheme == u"http" && publicStorage))
        return stored;
    return {};
}

} // namespace hl
