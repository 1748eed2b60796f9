#include "http/gateway.h"

#include "base/error/app_exception.h"
#include "http/api_key_check.h"
#include "http/http_connection.h"
#include "http/http_listener.h"
#include "http/route_path.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>

#include <exception>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace hl::localbackend {

namespace {

HttpResponse preflight(const HttpRequest &request)
{
    QByteArray allowHeaders = request.header("access-control-request-headers");
    if (allowHeaders.isEmpty())
        allowHeaders = "authorization, apikey, content-type, prefer, accept-profile, content-profile, range, "
                       "x-client-info";
    return HttpResponse::empty(200)
        .withHeader("Access-Control-Allow-Methods", "GET, POST, PATCH, PUT, DELETE, OPTIONS, HEAD")
        .withHeader("Access-Control-Allow-Headers", allowHeaders)
        .withHeader("Access-Control-Max-Age", "86400");
}

HttpResponse internalError(const QString &message)
{
    return HttpResponse::json(500, QJsonObject{{QStringLiteral("message"), message}});
}

HttpResponse failureResponse(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return internalError(QString::fromUtf8(error.what()));
    } catch (...) {
        return internalError(QStringLiteral("unexpected failure"));
    }
}

// The answer goes out only if the client is still there: if it gave up meanwhile its connection
// is gone, and the answer is dropped.
QCoro::Task<void> respondLater(Route::AsyncHandler handler, HttpRequest request,
                               QPointer<HttpConnection> connection)
{
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> handling = handler(std::move(request));
        response = co_await handling;
    } catch (...) {
        response = failureResponse(std::current_exception());
    }
    if (connection)
        connection->answer(response);
}

} // namespace

Gateway::Gateway(const JwtCodec &codec, int workerThreads, QObject *parent) : Gateway(workerThreads, parent)
{
    m_codec = &codec;
}

Gateway::Gateway(int workerThreads, QObject *parent)
    : QObject(parent)
    , m_codec(nullptr)
    , m_webSockets(QCoreApplication::applicationName() + QLatin1Char('/') +
                       QCoreApplication::applicationVersion(),
                   QWebSocketServer::NonSecureMode)
{
    m_workers.setMaxThreadCount(workerThreads);
    // Idle workers stay: starting a thread would add to the next request's time.
    m_workers.setExpiryTimeout(-1);
}

Gateway::~Gateway()
{
    // Handlers capture services that die with the backend: let the running ones finish first.
    m_workers.waitForDone();
}

void Gateway::addRoute(Route route)
{
    if (route.requiresApiKey && !m_codec)
        throw AppException(QStringLiteral("A route asks for an API key on a gateway that holds none"));
    m_routePaths.emplace_back(route.path);
    m_routeIndex.add(m_routePaths.back().literalStart());
    m_routes.push_back(std::move(route));
}

quint16 Gateway::listen(quint16 port, const QHostAddress &address)
{
    HttpConnection::Handlers handlers;
    handlers.choose = [this](HttpRequest &request) {
        return choose(request);
    };
    handlers.serve = [this](HttpRequest request, RouteChoice choice, HttpConnection *connection) {
        serve(std::move(request), choice, connection);
    };
    handlers.upgrade = [this](QTcpSocket *socket) {
        m_webSockets.handleConnection(socket);
        // The handshake is in the socket already: no readyRead would tell the WebSocket server.
        Q_EMIT socket->readyRead();
    };
    auto *listener = new HttpListener(std::move(handlers), this);
    if (!listener->listen(address, port)) {
        delete listener;
        throw AppException(QStringLiteral("Cannot listen on %1 port %2 (is the port in use?)")
                               .arg(address.toString())
                               .arg(port));
    }
    m_port = listener->serverPort();
    // Without this a small write (a realtime frame, a short answer) can wait for the client to
    // acknowledge the previous one, which it delays by up to 40 ms. Accepted sockets inherit the
    // option from the listening one.
    const int noDelay = 1;
    ::setsockopt(int(listener->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return m_port;
}

RouteChoice Gateway::choose(HttpRequest &request) const
{
    RouteChoice choice;
    // A preflight is answered by the gateway whatever the path.
    if (request.method == "OPTIONS")
        return choice;
    const QString &path = request.path;
    QStringList captures;
    for (const size_t index : m_routeIndex.candidates(path)) {
        if (!m_routePaths[index].matches(path, &captures))
            continue;
        const Route &route = m_routes[index];
        choice.pathMatched = true;
        // HEAD is GET without the body, wherever a route serves GET.
        if (!route.methods.isEmpty() && !route.methods.contains(request.method) &&
            !(request.method == "HEAD" && route.methods.contains("GET")))
            continue;
        request.captures = std::move(captures);
        choice.route = &route;
        return choice;
    }
    return choice;
}

void Gateway::serve(HttpRequest request, RouteChoice choice, HttpConnection *connection)
{
    if (request.method == "OPTIONS") {
        connection->answer(preflight(request));
        return;
    }
    const Route *route = choice.route;
    if (!route) {
        connection->answer(
            choice.pathMatched
                ? HttpResponse::json(
                      405, QJsonObject{{QStringLiteral("message"), QStringLiteral("Method not allowed")}})
                : HttpResponse::json(404,
                                     QJsonObject{{QStringLiteral("message"),
                                                  QStringLiteral("no Route matched with those values")}}));
        return;
    }
    if (route->requiresApiKey) {
        if (auto refusal = refuseWithoutApiKey(request, *m_codec)) {
            connection->answer(*refusal);
            return;
        }
    }
    if (route->asyncHandler) {
        respondLater(route->asyncHandler, std::move(request), connection);
        return;
    }
    QPointer<HttpConnection> answerTo(connection);
    Route::Handler handler = route->handler;
    m_workers.start([this, answerTo, handler, request = std::move(request)]() {
        HttpResponse response;
        try {
            response = handler(request);
        } catch (...) {
            response = failureResponse(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this,
            [answerTo, response = std::move(response)]() {
                if (answerTo)
                    answerTo->answer(response);
            },
            Qt::QueuedConnection);
    });
}

} // namespace hl::localbackend

#include "moc_gateway.cpp"
