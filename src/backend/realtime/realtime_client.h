#pragma once

#include "backend/realtime/phoenix_message.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <memory>

namespace hl::backend {

class AuthClient;
class RealtimeChannel;

// The one realtime socket of a client: connects on the first subscribe, answers heartbeats, reconnects
// with a growing delay when the socket is lost, and joins its channels again afterwards.
class RealtimeClient : public QObject
{
    Q_OBJECT
public:
    RealtimeClient(const QUrl &projectUrl, const QString &anonKey, QObject *parent = nullptr);
    // Follows the auth client's access token: joins carry it, and joined channels get each new one.
    RealtimeClient(const QUrl &projectUrl, const QString &anonKey, AuthClient &auth,
                   QObject *parent = nullptr);
    ~RealtimeClient() override;

    // A channel on topic "realtime:<name>", owned by this client until removeChannel().
    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> channels() const;

    void connectSocket();
    void disconnectSocket();
    bool isConnected() const;

    // The signed-in user's token; empty when signed out, which falls back to the anon key. Joined
    // channels are told at once.
    void setAccessToken(const QString &token);
    QString accessToken() const { return m_accessToken; }
    QString bearerToken() const;
    QUrl projectUrl() const { return m_projectUrl; }
    QString anonKey() const { return m_anonKey; }
    QUrl socketUrl() const;

    // Names the channel of the next live list ("<schema>:<table>:<n>").
    int nextStreamNumber() { return ++m_streamCounter; }

    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setReconnectDelays(const QList<std::chrono::milliseconds> &delays);
    std::chrono::milliseconds retryDelay(int attempt) const;

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;

    QWebSocket &socket();
    QString makeRef();
    void push(const PhoenixMessage &message);

    void handleStateChanged(QAbstractSocket::SocketState state);
    void handleTextMessage(const QString &text);
    void sendHeartbeat();
    void scheduleReconnect();

    QUrl m_projectUrl;
    QString m_anonKey;
    QString m_accessToken;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QList<std::chrono::milliseconds> m_reconnectDelays;
    QString m_pendingHeartbeatRef;
    bool m_wantConnected = false;
    bool m_open = false;
    int m_reconnectAttempts = 0;
    quint64 m_refCounter = 0;
    int m_streamCounter = 0;
};

} // namespace hl::backend
