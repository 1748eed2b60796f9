#include "http/wire_head.h"

#include "http/http_response.h"

#include <charconv>
#include <iterator>

namespace hl::localbackend {

namespace {

const QByteArray exposedHeaders =
    QByteArrayLiteral("Content-Range, Content-Location, Location, Preference-Applied, "
                      "X-Supabase-Api-Version, x-sb-error-code");

// A small answer's body is appended to its head: room for it is made at once.
constexpr qint64 smallBodyBytes = 64 * 1024;

void appendNumber(QByteArray &out, qint64 number)
{
    char digits[24];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr - digits);
}

} // namespace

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
    QByteArray out;
    out.reserve(320 + 64 * response.headers.size() +
                (contentLength > 0 && contentLength <= smallBodyBytes ? contentLength : 0));
    out += "HTTP/1.1 ";
    appendNumber(out, response.status);
    out += ' ';
    out += reasonPhrase(response.status);
    out += "\r\n";
    if (!response.contentType.isEmpty()) {
        out += "Content-Type: ";
        out += response.contentType;
        out += "\r\n";
    }
    out += "Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: ";
    out += exposedHeaders;
    out += "\r\n";
    for (const auto &header : response.headers) {
        out += header.first;
        out += ": ";
        out += header.second;
        out += "\r\n";
    }
    if (contentLength < 0) {
        out += "Transfer-Encoding: chunked\r\n";
    } else {
        out += "Content-Length: ";
        appendNumber(out, contentLength);
        out += "\r\n";
    }
    if (closing)
        out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

} // namespace hl::localbackend
