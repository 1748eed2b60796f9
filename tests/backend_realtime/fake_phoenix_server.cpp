/*
 * Accepts websocket clients on a free loopback port, keeps the newest socket as the current one,
 * and stores each frame that parses. A new connection wires its text frames to handleFrame, which
 * records the frame first and then answers joins and heartbeats by the switches the test has set.
 * Replies leave through send on the current socket. The switches are read as a connection or frame
 * arrives, so a test may change them midway, and it has to run the event loop for anything to
 * happen.
 */
#include "fake_phoenix_server.h"

#include <QJsonArray>
#include <QWebSocket>

using hl::backend::PhoenixMessage;

FakePhoenixServer::FakePhoenixServer()
    : m_server(QStringLiteral("fake-realtime"), QWebSocketServer::NonSecureMode)
{
    // Port 0 lets the system choose a free port, which projectUrl reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            // m_socket still names the previous connection here, so a client that reconnects
            // leaves one live peer.
            if (m_socket)
                m_socket->abort();
            m_socket = socket;
            // Counted before the close below, so connectionCount includes refused sockets.
            ++m_connections;
            m_lastRequestUrl = socket->requestUrl();
            if (m_closeAtOnce) {
                socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("not now"));
                continue;
            }
            connect(socket, &QWebSocket::textMessageReceived, this, &FakePhoenixServer::handleFrame);
        }
    });
}

QUrl FakePhoenixServer::projectUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QList<PhoenixMessage> FakePhoenixServer::received(const QString &event) const
{
    QList<PhoenixMessage> matching;
    for (const PhoenixMessage &message : m_received) {
        if (message.event == event)
            matching << message;
    }
    return matching;
}

void FakePhoenixServer::send(const PhoenixMessage &message)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(message.toJson(false)));
}

void FakePhoenixServer::dropConnection()
{
    // abort skips the closing handshake, so the client sees a lost connection.
    if (m_socket)
        m_socket->abort();
}

void FakePhoenixServer::handleFrame(const QString &text)
{
    const std::optional<PhoenixMessage> message = PhoenixMessage::fromJson(text.toUtf8());
    if (!message)
        return;
    m_received << *message;
    const auto reply = [&](const QJsonObject &payload) {
        // The request's topic and ref go back so that the client can pair the answer with its
        // request.
        send({message->topic, QStringLiteral("phx_reply"), payload, message->ref, {}});
    };
    if (message->event == QLatin1String("heartbeat")) {
        if (m_answerHeartbeats)
            reply({{QStringLiteral("status"), QStringLiteral("ok")},
                   {QStringLiteral("response"), QJsonObject()}});
        return;
    }
    if (message->event != QLatin1String("phx_join") || m_joinAnswer == JoinAnswer::Silent)
        return;
    if (m_joinAnswer == JoinAnswer::Error) {
        reply({{QStringLiteral("status"), QStringLiteral("error")},
               {QStringLiteral("response"),
                QJsonObject{
                    {QStringLiteral("reason"), QStringLiteral("InvalidJWTToken: Token has expired")}}}});
        return;
    }
    QJsonArray echoed;
    const QJsonArray requested = message->payload.value(QStringLiteral("config"))
                                     .toObject()
                                     .value(QStringLiteral("postgres_changes"))
                                     .toArray();
    for (int i = 0; i < requested.size(); ++i) {
        QJsonObject entry = requested.at(i).toObject();
        // Entry 0 gets id 1000 and entry 2 gets 1002, so an id cannot pass for a position.
        entry.insert(QStringLiteral("id"), bindingId(i));
        if (m_joinAnswer == JoinAnswer::WrongFilter)
            entry.insert(QStringLiteral("filter"), QStringLiteral("id=eq.other"));
        echoed.append(entry);
    }
    reply({{QStringLiteral("status"), QStringLiteral("ok")},
           {QStringLiteral("response"), QJsonObject{{QStringLiteral("postgres_changes"), echoed}}}});
}

#include "moc_fake_phoenix_server.cpp"
