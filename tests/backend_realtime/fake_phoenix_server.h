#pragma once

#include "backend/realtime/phoenix_message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

// A scripted realtime peer on loopback: records every frame a client sends and answers joins and
// heartbeats the way the test asks, so client behaviour can be driven frame by frame.
class FakePhoenixServer : public QObject
{
    Q_OBJECT
public:
    enum class JoinAnswer { EchoWithIds, WrongFilter, Error, Silent };

    FakePhoenixServer();

    // The project URL a client is given; the socket lives under it like on the real service.
    QUrl projectUrl() const;

    void setJoinAnswer(JoinAnswer answer) { m_joinAnswer = answer; }
    void setAnswerHeartbeats(bool answer) { m_answerHeartbeats = answer; }
    // Every socket is closed as soon as it is open, as a server does that cannot serve it yet.
    void setCloseAtOnce(bool close) { m_closeAtOnce = close; }

    QList<hl::backend::PhoenixMessage> received(const QString &event) const;
    int connectionCount() const { return m_connections; }
    QUrl lastRequestUrl() const { return m_lastRequestUrl; }

    void send(const hl::backend::PhoenixMessage &message);
    void dropConnection();

    // The id given to the n-th entry of a join's postgres_changes.
    static qint64 bindingId(int index) { return 1000 + index; }

private:
    void handleFrame(const QString &text);

    QWebSocketServer m_server;
    QPointer<QWebSocket> m_socket;
    QList<hl::backend::PhoenixMessage> m_received;
    JoinAnswer m_joinAnswer = JoinAnswer::EchoWithIds;
    bool m_answerHeartbeats = true;
    bool m_closeAtOnce = false;
    int m_connections = 0;
    QUrl m_lastRequestUrl;
};
