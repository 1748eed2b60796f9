#pragma once

#include <QByteArray>

namespace hl::localbackend {

struct HttpResponse;

// The status line and headers of an answer as they go on the wire, ending with the blank line:
// the answer's own headers with the gateway's CORS headers, then how the body is framed. A
// `contentLength` below zero announces a chunked body. `closing` tells the client that the
// connection ends after this answer.
QByteArray wireHead(const HttpResponse &response, qint64 contentLength, bool closing);

// The standard reason phrase of a status code.
QByteArrayView reasonPhrase(int status);

} // namespace hl::localbackend
