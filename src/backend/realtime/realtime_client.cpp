/*
 * Keeps one websocket open for a set of channels and routes each incoming message to the channels
 * with its topic. The socket's state changes drive the rest: opening it starts the heartbeat and
 * tells the channels, and losing it stops the heartbeat, tells them again and starts a reconnect
 * timer while a connection is still wanted. The channels are found as direct QObject children, so
 * parentage decides who gets messages, tokens and state changes.
 */
#include "backend/realtime/realtime_client.h"

#include "backend/auth/auth_client.h"
#include "backend/realtime/realtime_channel.h"

namespace hl::backend {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds defaultHeartbeat = 25s;
const QString phoenixTopic = QStringLiteral("phoenix");

} // namespace

RealtimeClient::RealtimeClient(const QUrl &projectUrl, const QString &anonKey, QObject *parent)
    : QObject(parent), m_projectUrl(projectUrl), m_anonKey(anonKey), m_reconnectDelays({1s, 2s, 5s, 10s})
{
    m_heartbeatTimer.setInterval(defaultHeartbeat);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    m_reconnectTimer.setSingleShot(true);
    // The wish and the socket state are checked again when the timer fires, since either may have
    // changed during the wait.
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_wantConnected && socket().state() == QAbstractSocket::UnconnectedState)
            socket().open(socketUrl());
    });
}

RealtimeClient::RealtimeClient(const QUrl &projectUrl, const QString &anonKey, AuthClient &auth,
                               QObject *parent)
    : RealtimeClient(projectUrl, anonKey, parent)
{
    m_accessToken = auth.accessToken();
    connect(&auth, &AuthClient::accessTokenChanged, this, &RealtimeClient::setAccessToken);
}

RealtimeClient::~RealtimeClient()
{
    // The socket goes before the channels; nothing may call back into a half-destroyed client.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Deleted here rather than left to QObject's destructor, which would run only after this
    // class's members are gone, while the channels hold a reference to the client.
    const QList<RealtimeChannel *> owned = channels();
    qDeleteAll(owned);
}

RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    // No existing channel is looked up: asking twice for one name gives two channels on the same
    // topic, and both get its messages.
    return new RealtimeChannel(*this, QStringLiteral("realtime:") + name);
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    // Ignores null, another client's channel and one already removed, whose parent has been
    // cleared.
    if (!channel || channel->parent() != this)
        return;
    channel->unsubscribe();
    // Clearing the parent takes the channel out of channels() at once, so the emptiness check
    // below is right, while deleteLater() lets a callback still running inside the channel return
    // first.
    channel->setParent(nullptr);
    channel->deleteLater();
    if (channels().isEmpty())
        disconnectSocket();
}

QList<RealtimeChannel *> RealtimeClient::channels() const
{
    return findChildren<RealtimeChannel *>(QString(), Qt::FindDirectChildrenOnly);
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl url = m_projectUrl;
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    // A trailing slash is cut so the join makes no double one: "/base/" becomes
    // "/base/realtime/v1/websocket".
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    url.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(m_anonKey)) +
                 QStringLiteral("&vsn=1.0.0"));
    return url;
}

QWebSocket &RealtimeClient::socket()
{
    // Made on the first connect: making a socket loads the TLS backend and reads the system's
    // certificates, which a client that never subscribes (a start on the sign-in page) does not need.
    if (!m_socket) {
        m_socket = std::make_unique<QWebSocket>();
        connect(m_socket.get(), &QWebSocket::stateChanged, this, &RealtimeClient::handleStateChanged);
        connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::handleTextMessage);
    }
    return *m_socket;
}

void RealtimeClient::connectSocket()
{
    // While the reconnect timer runs, only the wish is recorded; the timer opens the socket, so a
    // new subscriber cannot cut the delay short.
    m_wantConnected = true;
    if (socket().state() == QAbstractSocket::UnconnectedState && !m_reconnectTimer.isActive())
        socket().open(socketUrl());
}

void RealtimeClient::disconnectSocket()
{
    // Cleared before the close, because handleStateChanged() reads it to decide whether to
    // reconnect.
    m_wantConnected = false;
    m_reconnectTimer.stop();
    m_heartbeatTimer.stop();
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->close();
}

bool RealtimeClient::isConnected() const
{
    return m_open;
}

void RealtimeClient::setAccessToken(const QString &token)
{
    if (token == m_accessToken)
        return;
    m_accessToken = token;
    const QString bearer = bearerToken();
    for (RealtimeChannel *channel : channels())
        channel->pushAccessToken(bearer);
}

QString RealtimeClient::bearerToken() const
{
    return m_accessToken.isEmpty() ? m_anonKey : m_accessToken;
}

void RealtimeClient::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    m_heartbeatTimer.setInterval(interval);
}

void RealtimeClient::setReconnectDelays(const QList<std::chrono::milliseconds> &delays)
{
    if (!delays.isEmpty())
        m_reconnectDelays = delays;
}

std::chrono::milliseconds RealtimeClient::retryDelay(int attempt) const
{
    // Attempts count from 1 and stay on the last delay: by default 1, 2, 3 and 4 wait 1, 2, 5 and
    // 10 s, and 7 also waits 10 s. The list must not be empty, which setReconnectDelays() ensures.
    const qsizetype index = qBound(qsizetype(0), qsizetype(attempt) - 1, m_reconnectDelays.size() - 1);
    return m_reconnectDelays.at(index);
}

QString RealtimeClient::makeRef()
{
    return QString::number(++m_refCounter);
}

void RealtimeClient::push(const PhoenixMessage &message)
{
    // Pushes while the socket is down are dropped: a join after the reconnect carries the current state.
    if (m_open)
        m_socket->sendTextMessage(QString::fromUtf8(message.toJson(true)));
}

void RealtimeClient::handleStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState) {
        // Set before the channels are told, since push() drops whatever they send while this is
        // false.
        m_open = true;
        m_pendingHeartbeatRef.clear();
        m_heartbeatTimer.start();
        Q_EMIT connected();
        for (RealtimeChannel *channel : channels())
            channel->handleSocketOpened();
    } else if (state == QAbstractSocket::UnconnectedState) {
        // A connection attempt that fails also ends here without having been open; it schedules a
        // retry but emits no disconnected().
        const bool wasOpen = m_open;
        m_open = false;
        m_heartbeatTimer.stop();
        m_pendingHeartbeatRef.clear();
        for (RealtimeChannel *channel : channels())
            channel->handleSocketLost();
        if (wasOpen)
            Q_EMIT disconnected();
        if (m_wantConnected)
            scheduleReconnect();
    }
}

void RealtimeClient::handleTextMessage(const QString &text)
{
    // The delays start over only once the server answers on the socket: one that takes sockets
    // and closes them at once (it cannot serve them yet) is asked ever less often.
    m_reconnectAttempts = 0;
    const std::optional<PhoenixMessage> message = PhoenixMessage::fromJson(text.toUtf8());
    if (!message)
        return;
    if (message->topic == phoenixTopic) {
        // Only the reply to the latest heartbeat counts; one with another ref leaves it pending.
        if (message->event == QLatin1String("phx_reply") && message->ref == m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.clear();
        return;
    }
    for (RealtimeChannel *channel : channels()) {
        if (channel->topic() == message->topic)
            channel->handleMessage(*message);
    }
}

void RealtimeClient::sendHeartbeat()
{
    if (!m_open)
        return;
    // Checked one interval after sending, so with 25 s a connection that dies just after a reply
    // is dropped about 50 s later. The abort leads through handleStateChanged() to the reconnect.
    if (!m_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if TCP has not noticed.
        m_socket->abort();
        return;
    }
    m_pendingHeartbeatRef = makeRef();
    push({phoenixTopic, QStringLiteral("heartbeat"), {}, m_pendingHeartbeatRef, {}});
}

void RealtimeClient::scheduleReconnect()
{
    // A wait already running is kept and not counted as another attempt.
    if (m_reconnectTimer.isActive())
        return;
    m_reconnectTimer.setInterval(retryDelay(++m_reconnectAttempts));
    m_reconnectTimer.start();
}

} // namespace hl::backend

#include "moc_realtime_client.cpp"
