#include "http/gateway.h"

#include "base/error/app_exception.h"
#include "http/api_key_check.h"
#include "http/body_stream.h"
#include "http/guarded_listener.h"
#include "http/route_prefix.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <exception>
#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace hl::localbackend {

namespace {

const QByteArray exposedHeaders =
    QByteArrayLiteral("Content-Range, Content-Location, Location, Preference-Applied, "
                      "X-Supabase-Api-Version, x-sb-error-code");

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

// A HEAD answer has the headers a GET would get and no body: written after the headers, the body
// would be read as the start of the next answer on the connection.
void send(const HttpResponse &response, QHttpServerResponder &&responder, bool headOnly)
{
    QHttpServerResponder out(std::move(responder));
    out.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    if (!response.contentType.isEmpty())
        out.writeHeader("Content-Type", response.contentType);
    out.writeHeader("Access-Control-Allow-Origin", "*");
    out.writeHeader("Access-Control-Expose-Headers", exposedHeaders);
    for (const auto &header : response.headers)
        out.writeHeader(header.first, header.second);
    out.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    out.writeBody(headOnly ? QByteArray() : response.body);
    // Out now rather than once the event loop has come round to see the socket writable: the
    // client is waiting for exactly these bytes.
    out.socket()->flush();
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

void writeChunk(QTcpSocket &socket, const QByteArray &data)
{
    socket.write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

// The headers at once, then each piece the handler writes as one chunk while the client is there; a
// client that left stops the writing, not the handler.
void sendStream(const HttpResponse &response, const std::shared_ptr<QHttpServerResponder> &pending,
                bool headOnly)
{
    const QPointer<QTcpSocket> socket = pending->socket();
    QHttpServerResponder &out = *pending;
    out.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    if (!response.contentType.isEmpty())
        out.writeHeader("Content-Type", response.contentType);
    out.writeHeader("Access-Control-Allow-Origin", "*");
    out.writeHeader("Access-Control-Expose-Headers", exposedHeaders);
    for (const auto &header : response.headers)
        out.writeHeader(header.first, header.second);
    if (headOnly) {
        out.writeHeader("Content-Length", "0");
        out.writeBody(QByteArray());
        return;
    }
    out.writeHeader("Transfer-Encoding", "chunked");
    out.writeBody(QByteArray()); // ends the headers
    BodyStream *stream = response.stream.get();
    const QByteArray waiting = stream->attach();
    if (!waiting.isEmpty())
        writeChunk(*socket, waiting);
    const auto end = [socket] {
        if (socket)
            socket->write("0\r\n\r\n");
    };
    if (stream->isClosed()) {
        end();
        return;
    }
    QObject::connect(stream, &BodyStream::written, socket,
                     [socket](const QByteArray &data) { writeChunk(*socket, data); });
    // The responder stays until the body ends.
    QObject::connect(stream, &BodyStream::closed, socket, [end, pending] { end(); });
}

// The answer is written only if the client is still there: if it gave up meanwhile its socket is
// gone, and the answer is dropped instead of written to a deleted socket.
void sendIfConnected(const QPointer<QTcpSocket> &socket, const HttpResponse &response,
                     QHttpServerResponder &responder, bool headOnly)
{
    if (socket)
        send(response, std::move(responder), headOnly);
}

QCoro::Task<void> respondLater(Route::AsyncHandler handler, HttpRequest request,
                               std::shared_ptr<QHttpServerResponder> pending)
{
    const QPointer<QTcpSocket> socket = pending->socket();
    const bool headOnly = request.method == "HEAD";
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> handling = handler(std::move(request));
        response = co_await handling;
    } catch (...) {
        response = failureResponse(std::current_exception());
    }
    if (!response.stream)
        sendIfConnected(socket, response, *pending, headOnly);
    else if (socket)
        sendStream(response, pending, headOnly);
}

} // namespace

Gateway::Gateway(const JwtCodec &codec, int workerThreads, QObject *parent) : Gateway(workerThreads, parent)
{
    m_codec = &codec;
}

Gateway::Gateway(int workerThreads, QObject *parent) : QObject(parent), m_codec(nullptr)
{
    m_workers.setMaxThreadCount(workerThreads);
    // Idle workers stay: starting a thread would add to the next request's time.
    m_workers.setExpiryTimeout(-1);
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        dispatch(request, std::move(responder));
    });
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
    m_routePrefixes.push_back(literalPrefix(route.path));
    m_routes.push_back(std::move(route));
}

quint16 Gateway::listen(quint16 port, const QHostAddress &address)
{
    auto *listener = new GuardedListener(
        [this](const QByteArray &method, const QString &path) {
            bool pathMatched = false;
            return matchRoute(method, path, &pathMatched, nullptr);
        },
        &m_server);
    if (!listener->listen(address, port)) {
        delete listener;
        throw AppException(QStringLiteral("Cannot listen on %1 port %2 (is the port in use?)")
                               .arg(address.toString())
                               .arg(port));
    }
    m_server.bind(listener);
    m_port = listener->serverPort();
    // Without this a small write (a realtime frame, a short answer) can wait for the client to
    // acknowledge the previous one, which it delays by up to 40 ms. Accepted sockets inherit the
    // option from the listening one.
    const int noDelay = 1;
    ::setsockopt(int(listener->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    return m_port;
}

const Route *Gateway::matchRoute(const QByteArray &method, const QString &path, bool *pathMatched,
                                 QStringList *captures) const
{
    *pathMatched = false;
    for (size_t index = 0; index < m_routes.size(); ++index) {
        if (!path.startsWith(m_routePrefixes[index]))
            continue;
        const Route &route = m_routes[index];
        const QRegularExpressionMatch match = route.path.match(path);
        if (!match.hasMatch() || match.capturedLength(0) != path.size())
            continue;
        *pathMatched = true;
        // HEAD is GET without the body, wherever a route serves GET.
        if (!route.methods.isEmpty() && !route.methods.contains(method) &&
            !(method == "HEAD" && route.methods.contains("GET")))
            continue;
        if (captures)
            *captures = match.capturedTexts().mid(1);
        return &route;
    }
    return nullptr;
}

void Gateway::dispatch(const QHttpServerRequest &incoming, QHttpServerResponder &&responder)
{
    HttpRequest request = HttpRequest::from(incoming);
    const bool headOnly = request.method == "HEAD";
    if (request.method == "OPTIONS") {
        send(preflight(request), std::move(responder), headOnly);
        return;
    }
    bool pathMatched = false;
    const Route *route = matchRoute(request.method, request.path, &pathMatched, &request.captures);
    if (!route) {
        send(pathMatched ? HttpResponse::json(405, QJsonObject{{QStringLiteral("message"),
                                                                QStringLiteral("Method not allowed")}})
                         : HttpResponse::json(
                               404, QJsonObject{{QStringLiteral("message"),
                                                 QStringLiteral("no Route matched with those values")}}),
             std::move(responder), headOnly);
        return;
    }
    if (route->requiresApiKey) {
        if (auto refusal = refuseWithoutApiKey(request, *m_codec)) {
            send(*refusal, std::move(responder), headOnly);
            return;
        }
    }

    // The responder waits until the handler is done.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    if (route->asyncHandler) {
        respondLater(route->asyncHandler, std::move(request), pending);
        return;
    }
    QPointer<QTcpSocket> socket = pending->socket();
    Route::Handler handler = route->handler;
    m_workers.start([this, pending, socket, handler, headOnly, request = std::move(request)]() {
        HttpResponse response;
        try {
            response = handler(request);
        } catch (...) {
            response = failureResponse(std::current_exception());
        }
        QMetaObject::invokeMethod(
            this,
            [pending, socket, headOnly, response = std::move(response)]() {
                sendIfConnected(socket, response, *pending, headOnly);
            },
            Qt::QueuedConnection);
    });
}

} // namespace hl::localbackend

#include "moc_gateway.cpp"
