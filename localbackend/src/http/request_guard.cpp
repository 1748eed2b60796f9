#include "http/request_guard.h"

#include "http/http_response.h"
#include "http/prompt_acks.h"
#include "http/route.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

#include <sys/socket.h>

namespace hl::localbackend {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Refused";
    }
}

// The refusal as it goes on the wire: the gateway's usual headers, and the connection ends after it.
QByteArray wireForm(const HttpResponse &response)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    for (const auto &header : response.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    return out + response.body;
}

HttpResponse message(int status, const QString &text)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("message"), text}});
}

// The path as routes match it: percent-decoded, without the query.
QString pathOf(const QByteArray &target)
{
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? "http://localhost" + target : target);
    return url.path(QUrl::FullyDecoded);
}

} // namespace

RequestGuard::RequestGuard(QTcpSocket *socket, RouteLookup lookup)
    : QObject(socket), m_socket(socket), m_lookup(std::move(lookup))
{
    connect(socket, &QIODevice::readyRead, this, &RequestGuard::beforeServer);
    askForQuickAcks(int(socket->socketDescriptor()));
}

void RequestGuard::followServer()
{
    connect(m_socket, &QIODevice::readyRead, this, &RequestGuard::afterServer);
}

void RequestGuard::beforeServer()
{
    // The server reads within each readyRead; what it left unread the guard has seen already.
    const qint64 available = m_socket->bytesAvailable();
    const qint64 fresh = available - m_seenUnread;
    if (fresh <= 0)
        return;
    // Bytes of a body of declared length are counted without being copied.
    const qint64 counted = std::min(fresh, m_framing.bodyBytesAhead());
    m_framing.skipBody(counted);
    follow(counted == fresh ? QByteArray() : m_socket->peek(available).sliced(available - fresh + counted));
    if (m_refused)
        m_socket->readAll();
    acknowledgeWhileUnfinished();
}

void RequestGuard::afterServer()
{
    m_seenUnread = m_socket->bytesAvailable();
}

void RequestGuard::drain()
{
    if (m_stopped) {
        m_socket->readAll();
        return;
    }
    const qint64 counted = std::min(m_socket->bytesAvailable(), m_framing.bodyBytesAhead());
    m_framing.skipBody(counted);
    m_socket->skip(counted);
    follow(m_socket->readAll());
    acknowledgeWhileUnfinished();
}

void RequestGuard::acknowledgeWhileUnfinished()
{
    // Once a request is complete the answer carries the acknowledgement, and the client's next
    // request finds nothing unacknowledged: it goes out at once without asking.
    if (!m_stopped && !m_framing.betweenRequests())
        askForQuickAcks(int(m_socket->socketDescriptor()));
}

void RequestGuard::follow(QByteArrayView bytes)
{
    qsizetype offset = 0;
    while (!m_stopped) {
        switch (m_framing.read(bytes, &offset)) {
        case RequestFraming::Event::NeedMore:
            return;
        case RequestFraming::Event::Head: {
            const RequestFraming::Head &head = m_framing.head();
            if (head.webSocketUpgrade) {
                // Frames follow, not requests: the server hands the socket on.
                m_stopped = true;
                m_socket->disconnect(this);
                return;
            }
            // Only a body is measured against the route's limit: a request without one needs no
            // lookup here, the gateway makes its own.
            const bool hasBody = head.chunked || head.contentLength > 0;
            m_route = hasBody ? m_lookup(head.method, pathOf(head.target)) : nullptr;
            const qint64 limit = m_route ? m_route->maxBodyBytes : Route::defaultMaxBodyBytes;
            if (head.contentLength > limit)
                refuse(tooLarge());
            else
                m_framing.setBodyLimit(limit);
            break;
        }
        case RequestFraming::Event::BodyTooLarge:
            refuse(tooLarge());
            break;
        case RequestFraming::Event::End:
            if (m_refused) {
                // The whole request has been read: nothing is left to reset the connection with.
                m_stopped = true;
                m_socket->disconnectFromHost();
            }
            break;
        case RequestFraming::Event::Malformed:
            if (!m_refused)
                refuse(message(400, QStringLiteral("The request is not well-formed HTTP/1.1")));
            stopAfterAnswer();
            break;
        case RequestFraming::Event::HeadTooLarge:
            refuse(message(431, QStringLiteral("The request's head is longer than %1 bytes")
                                    .arg(RequestFraming::maxHeadBytes)));
            stopAfterAnswer();
            break;
        }
    }
}

HttpResponse RequestGuard::tooLarge() const
{
    const qint64 limit = m_route ? m_route->maxBodyBytes : Route::defaultMaxBodyBytes;
    if (m_route && m_route->tooLarge)
        return m_route->tooLarge(limit);
    return message(
        413, QStringLiteral("The request body is larger than the %1 bytes this address takes").arg(limit));
}

void RequestGuard::refuse(const HttpResponse &response)
{
    m_refused = true;
    // The server reads nothing more of this connection; what it kept of the request is dropped.
    QObject::disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(m_socket, &QIODevice::readyRead, this, &RequestGuard::drain);
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->write(wireForm(response));
}

void RequestGuard::stopAfterAnswer()
{
    // Where the request ends is unknown, so bytes may still be on their way: closing now would reset
    // the connection and could take the answer with it. The sending side ends once the answer is out,
    // and what still comes is dropped until the client closes.
    m_stopped = true;
    m_socket->readAll();
    const auto endSending = [socket = m_socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(m_socket, &QIODevice::bytesWritten, this, endSending);
    endSending();
}

} // namespace hl::localbackend

#include "moc_request_guard.cpp"
