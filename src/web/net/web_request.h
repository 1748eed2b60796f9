#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace hl::web {

// One request to a web site for WebFetcher. Only http and https addresses are fetched.
struct WebRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The whole exchange, redirects included.
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
    // Pages beyond this are refused rather than held in memory.
    qint64 maxBytes = 5 * 1024 * 1024;
};

} // namespace hl::web
