/*
 * Builds the head of an HTTP/1.1 answer in a single buffer. wireHead turns the numbers into text,
 * adds up the exact size of the pieces, allocates once and copies the pieces in behind a moving
 * pointer. The measuring half and the writing half must name the same pieces under the same
 * conditions, because the copying does not check bounds itself. reasonPhrase supplies the text
 * after the status code.
 */
#include "http/wire_head.h"

#include "http/http_response.h"

#include <charconv>
#include <cstring>
#include <iterator>

namespace hl::localbackend {

namespace {

// Browsers hide most headers of a cross-origin answer from scripts; the ones named here become
// readable to them.
const QByteArray exposedHeaders =
    QByteArrayLiteral("Content-Range, Content-Location, Location, Preference-Applied, "
                      "X-Supabase-Api-Version, x-sb-error-code");

// A small answer's body is appended to its head: room for it is made at once.
constexpr qint64 smallBodyBytes = 64 * 1024;

} // namespace

// The view points at a string literal, so it stays valid for the whole run. A code without a case
// gets "Unknown", which keeps the status line complete.
QByteArrayView reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 423:
        return "Locked";
    case 426:
        return "Upgrade Required";
    case 428:
        return "Precondition Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Unknown";
    }
}

QByteArray wireHead(const HttpResponse &response, qint64 contentLength, bool closing)
{
    // Measured first, then written in place: appending piece by piece costs more than the copying.
    char status[24];
    // to_chars writes no terminating zero, so the digits can be used only together with the size
    // taken here. 24 characters hold any 64-bit integer with its sign.
    const qsizetype statusSize =
        std::to_chars(std::begin(status), std::end(status), response.status).ptr - status;
    char length[24];
    const qsizetype lengthSize =
        contentLength < 0 ? 0
                          : std::to_chars(std::begin(length), std::end(length), contentLength).ptr - length;
    const QByteArrayView reason = reasonPhrase(response.status);
    // A view made from a literal leaves out the terminating zero, so its size is exactly what goes
    // on the wire.
    constexpr QByteArrayView statusStart("HTTP/1.1 ");
    constexpr QByteArrayView contentType("Content-Type: ");
    constexpr QByteArrayView cors("Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: ");
    constexpr QByteArrayView chunked("Transfer-Encoding: chunked\r\n");
    constexpr QByteArrayView lengthStart("Content-Length: ");
    constexpr QByteArrayView close("Connection: close\r\n");
    constexpr qsizetype lineEnd = 2;

    // The 1 is the space between code and reason. For status 200 this gives 9 + 3 + 1 + 2 + 2 = 17
    // bytes, `HTTP/1.1 200 OK` with its line end.
    qsizetype size = statusStart.size() + statusSize + 1 + reason.size() + lineEnd;
    if (!response.contentType.isEmpty())
        size += contentType.size() + response.contentType.size() + lineEnd;
    // The cors text holds one whole line and the start of the next, so a single line end is added
    // for the pair.
    size += cors.size() + exposedHeaders.size() + lineEnd;
    for (const auto &header : response.headers)
        size += header.first.size() + 2 + header.second.size() + lineEnd;
    size += contentLength < 0 ? chunked.size() : lengthStart.size() + lengthSize + lineEnd;
    if (closing)
        size += close.size();
    size += lineEnd;

    QByteArray out;
    // Reserving before the resize lets a body of up to 64 KiB be appended without another
    // allocation. Larger and chunked bodies get no extra room.
    out.reserve(size + (contentLength > 0 && contentLength <= smallBodyBytes ? contentLength : 0));
    out.resize(size);
    char *at = out.data();
    const auto put = [&at](QByteArrayView text) {
        std::memcpy(at, text.data(), size_t(text.size()));
        at += text.size();
    };
    put(statusStart);
    put(QByteArrayView(status, statusSize));
    put(" ");
    put(reason);
    put("\r\n");
    if (!response.contentType.isEmpty()) {
        put(contentType);
        put(response.contentType);
        put("\r\n");
    }
    put(cors);
    put(exposedHeaders);
    put("\r\n");
    for (const auto &header : response.headers) {
        put(header.first);
        put(": ");
        put(header.second);
        put("\r\n");
    }
    if (contentLength < 0) {
        put(chunked);
    } else {
        put(lengthStart);
        put(QByteArrayView(length, lengthSize));
        put("\r\n");
    }
    if (closing)
        put(close);
    put("\r\n");
    // In builds with assertions this catches a piece that was measured but not written, or written
    // but not measured.
    Q_ASSERT(at == out.constData() + out.size());
    return out;
}

} // namespace hl::localbackend
