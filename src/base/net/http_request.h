#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <utility>

namespace hl {

// One HTTP request for HttpClient.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // HttpClient::send(): the whole exchange, from sending to the last body byte.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // HttpClient::stream(): the longest wait for the headers or for the next bytes of the body.
    // Generous, because a model may think for minutes before its first word.
    std::chrono::milliseconds silenceLimit = std::chrono::seconds(300);
    // Off for requests carrying a key in a header: a redirect would repeat every header, key included,
    // to whatever host it names. A redirect answer then fails like any other non-2xx status.
    bool followRedirects = true;
};

} // namespace hl
