#pragma once

#include <QByteArray>
#include <QUrl>

namespace hl::web {

// What a web site answered, whatever the status.
struct WebResponse
{
    int status = 0;
    // After redirects.
    QUrl url;
    QByteArray contentType;
    QByteArray body;
};

} // namespace hl::web
