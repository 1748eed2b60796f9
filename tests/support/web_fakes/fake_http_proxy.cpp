/*
 * Collects the bytes of each loopback connection until a whole request has arrived, checks its
 * Basic credentials, and then either answers 407 or sends the request on and writes the target's
 * answer back. Control runs from accept() to read() to handle() through Qt signals, so the
 * thread's event loop must be running. The table of buffers, one per socket, carries a
 * half-received request from one read to the next.
 */
#include "support/web_fakes/fake_http_proxy.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>

namespace hl::test {

namespace {

// Hop-by-hop and proxy headers stay with this hop; Qt sets length and encoding itself.
bool forwardable(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return !lower.startsWith("proxy-") && lower != "host" && lower != "connection" &&
           lower != "content-length" && lower != "accept-encoding" && lower != "keep-alive";
}

void writeResponse(QTcpSocket *socket, int status, const QByteArray &reason,
                   const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    // The length is worked out here from the body, because the connection stays open and the
    // client has no other way to know where the answer ends.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(out);
}

} // namespace

FakeHttpProxy::FakeHttpProxy(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password))
{
    // Without this the manager would follow the application-wide proxy, and if that is this very
    // proxy, forwarded requests would come back here.
    m_upstream.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    // Port 0 lets the system pick a free port, so endpoint() can name it only once the server
    // listens.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpProxy::endpoint() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

void FakeHttpProxy::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpProxy::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // A header may be split over several reads, so nothing is taken out until its blank line
        // is there.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // A request without a length counts as having no body. With the header ending at byte 60
        // and a length of 5, the request is complete at 60 + 4 + 5 = 69 bytes.
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        const QByteArray body = buffer.mid(end + 4, length);
        // Taken out before handling, so that the loop finds a following request of the same
        // connection at the front of the buffer.
        buffer.remove(0, end + 4 + length);
        handle(socket, head, body);
    }
}

void FakeHttpProxy::handle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray authorization;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.toLower() == "proxy-authorization")
            authorization = value;
        headers.append({name, value});
    }
    // "user:pass" becomes "Basic dXNlcjpwYXNz"; the comparison is exact, the scheme's case
    // included.
    const QByteArray expected = "Basic " + (m_user + u':' + m_password).toUtf8().toBase64();
    if (requestLine.size() < 3 || authorization != expected) {
        ++m_challenged;
        writeResponse(socket, 407, "Proxy Authentication Required",
                      {{"Proxy-Authenticate", "Basic realm=\"fake proxy\""}}, {});
        return;
    }

    const QUrl target(QString::fromUtf8(requestLine[1]));
    m_forwarded.append(target);
    QNetworkRequest request(target);
    for (const auto &[name, value] : headers) {
        if (forwardable(name))
            request.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_upstream.sendCustomRequest(request, requestLine[0], body);
    // The client may hang up before the target answers; the guarded pointer is then null and the
    // answer is dropped.
    const QPointer<QTcpSocket> client(socket);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, client] {
        reply->deleteLater();
        if (!client)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The attribute is missing when no HTTP answer came, such as on a refused connection, and
        // toInt() makes that 0.
        if (status == 0) {
            writeResponse(client, 502, "Bad Gateway", {}, {});
            return;
        }
        // Only the type is passed on: Qt has already undone any compression it asked for, so the
        // target's own encoding and length headers could contradict the body.
        QList<std::pair<QByteArray, QByteArray>> answerHeaders;
        if (const QByteArray type = reply->rawHeader("Content-Type"); !type.isEmpty())
            answerHeaders.append({"Content-Type", type});
        writeResponse(client, status, "Relayed", answerHeaders, reply->readAll());
    });
}

} // namespace hl::test
