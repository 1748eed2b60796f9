/*
 * Sends one hand-built HTTP request over a plain TCP socket and blocks until the reply is
 * complete, the server closes, or ten seconds pass without data. The status and body are then cut
 * out of the collected bytes.
 */
#include "raw_http.h"

#include <QTcpSocket>

RawHttpReply rawHttp(const QUrl &server, const QByteArray &method, const QByteArray &target,
                     const QByteArray &headers, const QByteArray &body)
{
    QTcpSocket socket;
    socket.connectToHost(server.host(), quint16(server.port()));
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: " + server.host().toUtf8() +
                 "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
                 headers + "\r\n" + body);
    // Read until the announced body is complete (the server may keep the connection open).
    QByteArray received;
    qsizetype expected = -1;
    while (expected < 0 || received.size() < expected) {
        if (!socket.waitForReadyRead(10000))
            break;
        received += socket.readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (expected < 0 && headEnd >= 0) {
            const QByteArray head = received.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // The 15 skips "content-length:". When that header is the last one, no '\n' follows in
            // head, the length turns negative and mid() takes the rest. Without the header the
            // body counts as empty.
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\n', at) - at - 15).trimmed().toLongLong();
            expected = headEnd + 4 + length;
        }
    }

    RawHttpReply reply;
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return reply;
    // In "HTTP/1.1 400 Bad Request" the status digits start at index 9.
    reply.status = received.mid(9, 3).toInt();
    reply.body = received.mid(headEnd + 4);
    return reply;
}
