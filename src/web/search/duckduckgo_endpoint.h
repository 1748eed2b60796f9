#pragma once

#include <QString>
#include <QUrl>

namespace hl::web {

// Where DuckDuckGo's HTML results are asked for. The first of these that is set and is an http(s)
// URL wins: setUrl() in this process (tests point it at a loopback fake); the environment variable
// HL_DUCKDUCKGO_URL, in the process environment or the app's `.env`; the QSettings key
// "web/duckduckgoUrl"; the public endpoint (defaultUrl()).
class DuckDuckGoEndpoint
{
public:
    static QUrl url();
    static QUrl defaultUrl();
    static void setUrl(const QUrl &url);
    static void resetUrl();

    static QString environmentVariable();
    static QString settingsKey();
};

} // namespace hl::web
