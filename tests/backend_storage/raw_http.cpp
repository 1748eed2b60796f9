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
    QByteArray received;
    while (socket.waitForReadyRead(10000))
        received += socket.readAll();
    received += socket.readAll();

    RawHttpReply reply;
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return reply;
    reply.status = received.mid(9, 3).toInt();
    reply.body = received.mid(headEnd + 4);
    return reply;
}
