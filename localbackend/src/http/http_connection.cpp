#include "http/http_connection.h"

#include "http/body_stream.h"
#include "http/http_response.h"
#include "http/prompt_acks.h"
#include "http/wire_head.h"

#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

#include <sys/socket.h>

namespace hl::localbackend {

namespace {

HttpResponse message(int status, const QString &text)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("message"), text}});
}

QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const Handlers &handlers)
    : QObject(socket), m_socket(socket), m_handlers(handlers)
{
    connect(socket, &QIODevice::readyRead, this, &HttpConnection::readRequests);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    askForQuickAcks(int(socket->socketDescriptor()));
}

void HttpConnection::readRequests()
{
    // Requests that came in one go are served in turn; an answer given at once comes back here.
    if (m_inReadLoop)
        return;
    m_inReadLoop = true;
    const QPointer<HttpConnection> alive(this);
    while (readSome()) {
    }
    if (!alive)
        return;
    m_inReadLoop = false;
    acknowledgeWhileUnfinished();
}

bool HttpConnection::readSome()
{
    switch (m_state) {
    case State::Answering:
        return false;
    case State::Draining:
        drain();
        return false;
    case State::Stopped:
        m_socket->readAll();
        return false;
    case State::Reading:
        break;
    }
    // A head is read only once it is whole, so that one asking for a WebSocket is still in the
    // socket for the WebSocket server to read. A request without a body ends with no byte more.
    const qint64 available = m_socket->bytesAvailable();
    const QByteArray bytes = available > 0 ? m_socket->peek(available) : QByteArray();
    if (m_framing.betweenRequests() && !RequestFraming::holdsHeadEnd(bytes))
        return false;
    qsizetype offset = 0;
    const RequestFraming::Event event = m_framing.read(bytes, &offset);
    if (event == RequestFraming::Event::Head) {
        const RequestFraming::Head &head = m_framing.head();
        m_request.method = head.method;
        m_request.setTarget(head.target);
        m_choice = m_handlers.choose(m_request);
        if (head.webSocketUpgrade && m_choice.route && m_choice.route->acceptsWebSockets) {
            // Frames follow, not requests: the WebSocket server reads the head again and answers it.
            m_socket->disconnect(this);
            disconnect(m_socket, &QAbstractSocket::disconnected, m_socket, &QObject::deleteLater);
            m_state = State::Stopped;
            m_handlers.upgrade(m_socket);
            deleteLater();
            return false;
        }
    }
    m_socket->skip(offset);
    return onEvent(event);
}

bool HttpConnection::onEvent(RequestFraming::Event event)
{
    switch (event) {
    case RequestFraming::Event::NeedMore:
        return m_socket->bytesAvailable() > 0;
    case RequestFraming::Event::Head:
        return onHead();
    case RequestFraming::Event::BodyTooLarge:
        refuse(tooLarge());
        return false;
    case RequestFraming::Event::End: {
        m_request.body = m_framing.takeBody();
        m_state = State::Answering;
        HttpRequest request = std::move(m_request);
        m_request = HttpRequest();
        m_handlers.serve(std::move(request), m_choice, this);
        // An answer given at once has set the state back already.
        return m_state == State::Reading;
    }
    case RequestFraming::Event::Malformed:
        writeRefusal(message(400, QStringLiteral("The request is not well-formed HTTP/1.1")));
        stopAfterAnswer();
        return false;
    case RequestFraming::Event::HeadTooLarge:
        writeRefusal(message(
            431,
            QStringLiteral("The request's head is longer than %1 bytes").arg(RequestFraming::maxHeadBytes)));
        stopAfterAnswer();
        return false;
    }
    return false;
}

bool HttpConnection::onHead()
{
    const RequestFraming::Head &head = m_framing.head();
    m_keepAlive = head.keepAlive;
    m_headOnly = head.method == "HEAD";
    m_request.headers = head.headers;
    const qint64 limit = m_choice.route ? m_choice.route->maxBodyBytes : Route::defaultMaxBodyBytes;
    if (head.contentLength > limit) {
        refuse(tooLarge());
        return false;
    }
    m_framing.setBodyLimit(limit);
    m_framing.keepBody();
    if (head.expectsContinue)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void HttpConnection::answer(const HttpResponse &response)
{
    if (m_state != State::Answering)
        return;
    if (response.stream) {
        answerStream(response);
        return;
    }
    QByteArray bytes = wireHead(response, response.body.size(), !m_keepAlive);
    if (!m_headOnly)
        bytes += response.body;
    sendNow(bytes);
    finishAnswer();
}

// Out now rather than once the event loop has come round to see the socket writable: the client is
// waiting for exactly these bytes. With nothing queued before them they go straight to the kernel,
// without a copy into the socket's buffer and a round of its write machinery; what the kernel does
// not take at once is queued as any other write.
void HttpConnection::sendNow(const QByteArray &bytes)
{
    qsizetype sent = 0;
    if (m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        const ssize_t written = ::send(int(m_socket->socketDescriptor()), bytes.constData(),
                                       size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0)
            sent = written;
    }
    if (sent == bytes.size())
        return;
    m_socket->write(bytes.constData() + sent, bytes.size() - sent);
    m_socket->flush();
}

// The headers at once, then each piece the handler writes as one chunk while the client is there; a
// client that left stops the writing, not the handler.
void HttpConnection::answerStream(const HttpResponse &response)
{
    if (m_headOnly) {
        m_socket->write(wireHead(response, 0, !m_keepAlive));
        finishAnswer();
        return;
    }
    m_socket->write(wireHead(response, -1, !m_keepAlive));
    BodyStream *stream = response.stream.get();
    const QByteArray waiting = stream->attach();
    if (!waiting.isEmpty())
        m_socket->write(chunk(waiting));
    const auto end = [this] {
        m_socket->write("0\r\n\r\n");
        finishAnswer();
    };
    if (stream->isClosed()) {
        end();
        return;
    }
    connect(stream, &BodyStream::written, this,
            [this](const QByteArray &data) { m_socket->write(chunk(data)); });
    // The stream stays until its body ends.
    connect(stream, &BodyStream::closed, this, [end, keep = response.stream] { end(); });
}

void HttpConnection::finishAnswer()
{
    if (!m_keepAlive) {
        m_state = State::Stopped;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Reading;
    // Requests that came meanwhile are in the socket already: no readyRead will tell of them.
    if (!m_inReadLoop && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::drain()
{
    const qint64 counted = std::min(m_socket->bytesAvailable(), m_framing.bodyBytesAhead());
    m_framing.skipBody(counted);
    m_socket->skip(counted);
    const QByteArray bytes = m_socket->readAll();
    qsizetype offset = 0;
    while (m_state == State::Draining) {
        switch (m_framing.read(bytes, &offset)) {
        case RequestFraming::Event::NeedMore:
            return;
        case RequestFraming::Event::End:
            // The whole request has been read: nothing is left to reset the connection with.
            m_state = State::Stopped;
            m_socket->disconnectFromHost();
            return;
        case RequestFraming::Event::Malformed:
        case RequestFraming::Event::HeadTooLarge:
            stopAfterAnswer();
            return;
        case RequestFraming::Event::Head:
        case RequestFraming::Event::BodyTooLarge:
            break;
        }
    }
}

HttpResponse HttpConnection::tooLarge() const
{
    const Route *route = m_choice.route;
    const qint64 limit = route ? route->maxBodyBytes : Route::defaultMaxBodyBytes;
    if (route && route->tooLarge)
        return route->tooLarge(limit);
    return message(
        413, QStringLiteral("The request body is larger than the %1 bytes this address takes").arg(limit));
}

void HttpConnection::refuse(const HttpResponse &response)
{
    m_state = State::Draining;
    m_framing.dropBody();
    writeRefusal(response);
    drain();
}

void HttpConnection::writeRefusal(const HttpResponse &response)
{
    m_socket->write(wireHead(response, response.body.size(), true) + response.body);
    m_socket->flush();
}

void HttpConnection::stopAfterAnswer()
{
    // Where the request ends is unknown, so bytes may still be on their way: closing now would reset
    // the connection and could take the answer with it. The sending side ends once the answer is out,
    // and what still comes is dropped until the client closes.
    m_state = State::Stopped;
    m_socket->readAll();
    const auto endSending = [socket = m_socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(m_socket, &QIODevice::bytesWritten, this, endSending);
    endSending();
}

void HttpConnection::acknowledgeWhileUnfinished()
{
    // Once a request is complete the answer carries the acknowledgement, and the client's next
    // request finds nothing unacknowledged: it goes out at once without asking.
    if (m_state == State::Reading && !m_framing.betweenRequests())
        askForQuickAcks(int(m_socket->socketDescriptor()));
}

} // namespace hl::localbackend

#include "moc_http_connection.cpp"
