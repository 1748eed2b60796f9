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
    // What HttpClient::send() holds to `timeout`.
    enum class TimeLimit {
        // The whole exchange, from sending to the last byte of the answer.
        WholeExchange,
        // Every wait for progress: for the next piece of the body to go out, then for the answer's
        // first byte once the body is sent, then for each next byte. A large upload on a slow link
        // never runs out of time while its bytes flow; a server that takes it and says nothing does.
        Silence,
    };
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    TimeLimit timeLimit = TimeLimit::WholeExchange;
    // HttpClient::stream(): the longest wait for the headers or for the next bytes of the body.
    // Generous, because a model may think for minutes before its first word.
    std::chrono::milliseconds silenceLimit = std::chrono::seconds(300);
    // Off for requests carrying a key in a header: a redirect would repeat every header, key included,
    // to whatever host it names. A redirect answer then fails like any other non-2xx status.
    bool followRedirects = true;
};

} // namespace hl
