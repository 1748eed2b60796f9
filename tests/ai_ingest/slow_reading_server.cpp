/*
 * Holds an upload back by letting a timer on each connection read a limited number of bytes per
 * tick. The constructor shrinks the receive buffer of the listening socket and hands each pending
 * connection to serve(), which gives it a timer and its own record of head and body. The kernel
 * buffer, Qt's read buffer and the size of each read all have to stay small for the pace to reach
 * the client.
 */
#include "slow_reading_server.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <memory>

namespace {

constexpr int smallReceiveBuffer = 64 * 1024;

} // namespace

SlowReadingServer::SlowReadingServer(qint64 bytesPerTick, std::chrono::milliseconds tick,
                                     QByteArray answerBody, bool silent)
    : m_bytesPerTick(bytesPerTick), m_tick(tick), m_answerBody(std::move(answerBody)), m_silent(silent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    // Accepted sockets inherit it, and a fixed size turns off the kernel's growing of the buffer.
    const int size = smallReceiveBuffer;
    ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl SlowReadingServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void SlowReadingServer::serve(QTcpSocket *socket)
{
    struct Exchange
    {
        QByteArray head;
        qint64 bodyLength = -1; // unknown until the head is in
        qint64 bodyReceived = 0;
    };
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Without this limit Qt would drain the kernel buffer into its own between ticks, and the
    // client would not be held back.
    socket->setReadBufferSize(m_bytesPerTick);
    auto exchange = std::make_shared<Exchange>();
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, exchange] {
        const QByteArray bytes = socket->read(m_bytesPerTick);
        qint64 bodyBytes = bytes.size();
        if (exchange->bodyLength < 0) {
            exchange->head += bytes;
            const qsizetype headEnd = exchange->head.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            static const QRegularExpression lengthHeader(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
            // With no such header the capture is empty and toLongLong() gives 0, so the request is
            // complete as soon as its head is in.
            exchange->bodyLength = lengthHeader.match(QString::fromLatin1(exchange->head.left(headEnd)))
                                       .captured(1)
                                       .toLongLong();
            // Counts the body bytes that came along with the head: with 1000 bytes in and the
            // blank line found at 296, 1000 - 296 - 4 = 700.
            bodyBytes = exchange->head.size() - headEnd - 4;
        }
        exchange->bodyReceived += bodyBytes;
        m_bodyBytes += bodyBytes;
        if (exchange->bodyReceived < exchange->bodyLength)
            return;
        timer->stop();
        if (m_silent)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(m_answerBody.size()) + "\r\n\r\n" + m_answerBody);
        // Closes only once the pending bytes are written; the disconnected signal then deletes the
        // socket and, as its child, the timer.
        socket->disconnectFromHost();
    });
    timer->start(m_tick);
}

#include "moc_slow_reading_server.cpp"
