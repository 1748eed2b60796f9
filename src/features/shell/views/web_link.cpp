/*
 * Hands web addresses to the desktop's URL handler and returns false for the rest.
 */
#include "features/shell/views/web_link.h"

#include <QDesktopServices>

namespace hl {

bool openWebLink(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace hl
