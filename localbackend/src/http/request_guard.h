#pragma once

#include "http/request_framing.h"

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

namespace hl::localbackend {

struct HttpResponse;
struct Route;

// Stands before the HTTP server on one connection and sees each byte before the server does. The
// server keeps a whole request in memory before any handler runs, so a body larger than its route
// takes is refused here, from its declared length or as a chunked body grows: the refusal goes out
// at once, the server reads nothing more of the connection, and the rest of the body is read and
// dropped (a client still sending would otherwise miss the answer) before the connection closes.
// Bytes that are no HTTP request, or a head past its limit, get a refusal too, after which the guard
// stops sending and drops whatever comes until the client closes.
class RequestGuard : public QObject
{
    Q_OBJECT
public:
    // The route that will answer a request, or none.
    using RouteLookup = std::function<const Route *(const QByteArray &method, const QString &path)>;

    // Made before the HTTP server takes the socket, so that it reads first; a child of the socket.
    RequestGuard(QTcpSocket *socket, RouteLookup lookup);

    // Once the HTTP server has taken the socket: from then on the guard also looks after each of the
    // server's reads, to know which bytes it has seen.
    void followServer();

private:
    void beforeServer();
    void afterServer();
    void drain();
    // Asks for prompt acknowledgements while the client still owes bytes of a request.
    void acknowledgeWhileUnfinished();
    // Follows `bytes` through the framing and acts on what it finds.
    void follow(QByteArrayView bytes);
    HttpResponse tooLarge() const;
    void refuse(const HttpResponse &response);
    void stopAfterAnswer();

    QTcpSocket *m_socket;
    RouteLookup m_lookup;
    RequestFraming m_framing;
    const Route *m_route = nullptr; // of the current request
    // Bytes the server left in the socket's buffer after its last read: seen already.
    qint64 m_seenUnread = 0;
    bool m_refused = false;
    bool m_stopped = false;
};

} // namespace hl::localbackend
