/*
 * Compares the scheme with three allowed ones, so an address without a scheme is refused too.
 */
#include "features/chat/views/external_link.h"

#include <QDesktopServices>

namespace hl {

bool openExternalLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace hl
