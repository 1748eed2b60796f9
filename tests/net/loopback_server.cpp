/*
 * Answers the client tests' requests over real loopback connections. Plain routes return a
 * response, while the hanging and streaming ones keep the responder, leaving the request open. A
 * stream's head and chunks are written by hand to its socket, and m_nextChunk tracks how far it
 * has come. Requests are served only while the owning thread's event loop runs.
 */
#include "loopback_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
}

// The size is in hex: 26 bytes are led by "1a". Empty data would give "0", which ends the body, so
// chunks must not be empty.
QByteArray chunkFrame(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

LoopbackServer::LoopbackServer(QList<QByteArray> streamChunks) : m_streamChunks(std::move(streamChunks))
{
    m_server.route(QStringLiteral("/echo"), [](const QHttpServerRequest &request) {
        const QJsonObject echo{
            {QStringLiteral("method"), QString::fromLatin1(methodName(request.method()))},
            {QStringLiteral("body"), QString::fromUtf8(request.body())},
            {QStringLiteral("x-test"), QString::fromUtf8(request.value("x-test"))},
            {QStringLiteral("content-type"), QString::fromUtf8(request.value("content-type"))},
        };
        return QHttpServerResponse(echo);
    });
    m_server.route(QStringLiteral("/status/<arg>"), [](int status) {
        return QHttpServerResponse("text/plain", "oops", QHttpServerResponder::StatusCode(status));
    });
    m_server.route(QStringLiteral("/redirect"), [this] {
        QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
        // Built per request, since the port is known only after listen().
        response.setHeader("Location", url(QStringLiteral("/echo")).toEncoded());
        return response;
    });
    m_server.route(
        QStringLiteral("/hang"), [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            m_heldResponders.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        });
    m_server.route(QStringLiteral("/stream"),
                   [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                       startStream(std::move(responder));
                   });
    // Port 0 lets the system pick a free one.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

// Defined here because the header only declares QHttpServerResponder, and unique_ptr needs the
// full type to delete it.
LoopbackServer::~LoopbackServer() = default;

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LoopbackServer::startStream(QHttpServerResponder &&responder)
{
    // Fetched before the responder is moved away.
    m_streamSocket = responder.socket();
    m_heldResponders.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    QObject::connect(m_streamSocket, &QTcpSocket::disconnected, m_streamSocket,
                     [this] { m_streamDisconnected = true; });
    m_streamSocket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
    writeNextChunk();
}

void LoopbackServer::writeNextChunk()
{
    // The QPointer turns null once the socket is deleted.
    if (!m_streamSocket)
        return;
    // With two chunks, the first two calls write them, the third writes the end mark and later
    // calls write nothing.
    if (m_nextChunk < m_streamChunks.size())
        m_streamSocket->write(chunkFrame(m_streamChunks[m_nextChunk++]));
    else if (m_nextChunk++ == m_streamChunks.size())
        m_streamSocket->write("0\r\n\r\n");
}
