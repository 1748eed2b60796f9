#include "realtime/realtime_service.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "core/backend.h"
#include "core/service_registry.h"
#include "realtime/realtime_session.h"

#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <malloc.h>
#include <sys/resource.h>

namespace hl::localbackend {

namespace {

const QString socketPath = QStringLiteral("/realtime/v1/websocket");

// The key a socket is opened with: the apikey query parameter, or the header a proxy may use.
QByteArray apiKeyOf(const QWebSocket &socket)
{
    const QString fromQuery =
        QUrlQuery(socket.requestUrl()).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded);
    if (!fromQuery.isEmpty())
        return fromQuery.toUtf8();
    const QNetworkRequest request = socket.request();
    if (request.hasRawHeader("apikey"))
        return request.rawHeader("apikey");
    return request.rawHeader("x-api-key");
}

// Every open socket is a descriptor, and a thousand app windows each keep one open; the usual soft
// limit of 1024 would refuse them long before the hard limit does.
void allowOpenFilesUpToHardLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max ||
        limit.rlim_max == RLIM_INFINITY)
        return;
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printWarning(
            QStringLiteral("realtime: the open-file limit could not be raised; few sockets may be served"));
}

// A change sent to a thousand sockets allocates and frees a few megabytes of frames at once. By
// default the allocator hands such memory back to the system after every change and faults it in
// again for the next, which costs more than building the frames; so freed memory is kept.
void keepFreedMemoryForTheNextChange()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

} // namespace

RealtimeService::RealtimeService()
{
    qRegisterMetaType<OutgoingFrame>();
    qRegisterMetaType<QList<OutgoingFrame>>();
}

RealtimeService::~RealtimeService()
{
    // Sessions are children, but they must go while the registry they clean up still exists.
    qDeleteAll(m_sessions);
    m_sessions.clear();
    if (m_feed) {
        QMetaObject::invokeMethod(m_feed.get(), &ChangeFeed::stop, Qt::BlockingQueuedConnection);
        m_feedThread.quit();
        m_feedThread.wait();
    }
}

void RealtimeService::start(Backend &backend)
{
    m_backend = &backend;
    allowOpenFilesUpToHardLimit();
    keepFreedMemoryForTheNextChange();
    // Named apart from the request connections, so the feed's own shows in pg_stat_activity.
    m_feed = std::make_unique<ChangeFeed>(
        backend.connectionInfo() + " application_name=hearthloom-realtime-feed", m_registry);
    m_feed->moveToThread(&m_feedThread);
    connect(m_feed.get(), &ChangeFeed::described, this, &RealtimeService::routeDescribed);
    connect(m_feed.get(), &ChangeFeed::framesReady, this, &RealtimeService::sendFrames);
    QString failure;
    connect(
        m_feed.get(), &ChangeFeed::failed, this, [&failure](const QString &message) { failure = message; },
        Qt::DirectConnection);
    m_feedThread.setObjectName(QStringLiteral("realtime-feed"));
    m_feedThread.start();
    // Blocking, so the change log's triggers are in place before the gateway takes requests.
    QMetaObject::invokeMethod(m_feed.get(), &ChangeFeed::start, Qt::BlockingQueuedConnection);
    disconnect(m_feed.get(), &ChangeFeed::failed, this, nullptr);
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("The realtime service could not start: ") + failure);
    connect(m_feed.get(), &ChangeFeed::lost, this, &RealtimeService::dropSessionsUntilTheFeedIsBack);
    connect(m_feed.get(), &ChangeFeed::restored, this, &RealtimeService::acceptSocketsAgain);
    // Upgrades on the socket's path arrive as WebSockets; a plain request there is told to upgrade.
    Route route;
    route.methods = {"GET"};
    route.path = QRegularExpression(socketPath + QStringLiteral("/?"));
    route.requiresApiKey = false;
    route.acceptsWebSockets = true;
    route.asyncHandler = [](HttpRequest) -> QCoro::Task<HttpResponse> {
        co_return HttpResponse::json(
            426, QJsonObject{{QStringLiteral("message"), QStringLiteral("Upgrade Required")}});
    };
    backend.gateway().addRoute(std::move(route));
    connect(&backend.gateway().webSockets(), &QWebSocketServer::newConnection, this,
            &RealtimeService::acceptSockets);
}

void RealtimeService::acceptSockets()
{
    QWebSocketServer &server = m_backend->gateway().webSockets();
    while (server.hasPendingConnections())
        accept(std::unique_ptr<QWebSocket>(server.nextPendingConnection()));
}

void RealtimeService::accept(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    QString path = socket->requestUrl().path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path != socketPath) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Not found"));
        return;
    }
    const std::optional<SerializerVersion> serializer = serializerVersionFrom(
        QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("vsn"), QUrl::FullyDecoded));
    if (!serializer) {
        socket->close(QWebSocketProtocol::CloseCodeProtocolError,
                      QStringLiteral("Unsupported serializer version: only 1.0.0 and 2.0.0 are spoken"));
        return;
    }
    if (!m_feedRunning) {
        // A join now would be answered, and then hear nothing: better the client tries again later.
        socket->close(QWebSocketProtocol::CloseCodeGoingAway,
                      QStringLiteral("The change feed is starting again; connect again in a moment"));
        return;
    }
    QString reason;
    const std::optional<RealtimeIdentity> key =
        RealtimeIdentity::verify(m_backend->jwt(), apiKeyOf(*socket), &reason);
    // Only the project's own keys open a socket; user tokens come with each join.
    if (!key || (key->role != QLatin1String("anon") && key->role != QLatin1String("service_role"))) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        return;
    }
    const quint64 id = ++m_nextSessionId;
    auto *session = new RealtimeSession(
        id, std::move(socket), *serializer, *key, m_backend->jwt(), m_registry,
        [this](quint64 sessionId, const QJsonArray &entries) { return requestDescribe(sessionId, entries); },
        this);
    connect(session, &RealtimeSession::finished, this, &RealtimeService::endSession);
    m_sessions.insert(id, session);
}

quint64 RealtimeService::requestDescribe(quint64 sessionId, const QJsonArray &entries)
{
    const quint64 requestId = ++m_nextRequestId;
    m_describeOwners.insert(requestId, sessionId);
    QMetaObject::invokeMethod(
        m_feed.get(), [feed = m_feed.get(), requestId, entries] { feed->describe(requestId, entries); });
    return requestId;
}

void RealtimeService::routeDescribed(quint64 requestId, const QJsonArray &results)
{
    const quint64 sessionId = m_describeOwners.take(requestId);
    if (RealtimeSession *session = m_sessions.value(sessionId))
        session->handleDescribed(requestId, results);
}

void RealtimeService::sendFrames(const QList<OutgoingFrame> &frames)
{
    for (const OutgoingFrame &frame : frames) {
        if (RealtimeSession *session = m_sessions.value(frame.sessionId))
            session->sendFrame(frame.text);
    }
}

void RealtimeService::dropSessionsUntilTheFeedIsBack(const QString &reason)
{
    printWarning(QStringLiteral("realtime: the change feed lost its database connection (%1); sockets are "
                                "refused until it is back")
                     .arg(reason));
    m_feedRunning = false;
    // Changes may be missed from now on. A client whose socket is lost joins again once it can and
    // reads its lists afresh, which no message on a live socket would make it do.
    const QList<RealtimeSession *> sessions = m_sessions.values();
    m_sessions.clear();
    m_describeOwners.clear();
    qDeleteAll(sessions);
}

void RealtimeService::acceptSocketsAgain()
{
    printLine(QStringLiteral("realtime: the change feed is back"));
    m_feedRunning = true;
}

void RealtimeService::endSession(quint64 sessionId)
{
    if (RealtimeSession *session = m_sessions.take(sessionId))
        session->deleteLater();
}

HL_LOCALBACKEND_SERVICE(RealtimeService);

} // namespace hl::localbackend

#include "moc_realtime_service.cpp"
