/*
 * Accepts loopback connections, copies each parsed request into a RecordedRequest and passes it to
 * the handler together with the raw socket. The handler owns the reply: it can call respond() for
 * a complete one, write to the socket over time, or stay silent.
 */
#include "support/llm_fakes/fake_http_server.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpSocket>

namespace hl::test {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    // The enum key is in mixed case, so Post has to become "POST" for the comparisons in the
    // fakes.
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer(Handler handler) : m_handler(std::move(handler))
{
    // Port 0 lets the system choose a free port, so several servers can run side by side; url()
    // needs the number returned here.
    m_port = listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void FakeHttpServer::respond(QTcpSocket *socket, int status, const QByteArray &contentType,
                             const QByteArray &body)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                  "\r\nContent-Type: " + contentType +
                  "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

bool FakeHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    recorded.query = request.query();
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recorded before the handler runs, so requests that are refused or never answered are listed
    // too.
    m_requests.append(recorded);
    m_handler(recorded, socket);
    // True tells the base class that the request is taken, even if the handler has written nothing
    // yet; false would lead to missingHandler().
    return true;
}

void FakeHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    respond(socket, 404, "text/plain", "not found");
}

} // namespace hl::test

#include "moc_fake_http_server.cpp"
