#pragma once

#include "http/route.h"
#include "http/route_index.h"
#include "http/route_path.h"
#include "jwt/jwt_codec.h"

#include <QHostAddress>
#include <QObject>
#include <QThreadPool>
#include <QWebSocketServer>

#include <vector>

namespace hl::localbackend {

class HttpConnection;

// The one HTTP listener of the local backend (on 127.0.0.1) or of the services beside a hosted
// project (where their settings say). It answers CORS preflights,
// applies the key check, picks the route and runs its handler: a blocking handler on a worker
// thread, so one slow statement never stalls other requests or the WebSocket connections on the
// event loop; an awaiting handler on the event loop itself. A request body larger than its route
// takes is refused before it is read whole (HttpConnection).
class Gateway : public QObject
{
    Q_OBJECT

public:
    // Routes may ask for the project's API key, checked with `codec`.
    Gateway(const JwtCodec &codec, int workerThreads, QObject *parent = nullptr);
    // No route may ask for an API key: addRoute() refuses one that does.
    explicit Gateway(int workerThreads, QObject *parent = nullptr);
    ~Gateway() override;

    // Routes are tried in the order they were added.
    void addRoute(Route route);
    // Returns the port, or throws AppException. Port 0 picks a free one.
    quint16 listen(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const { return m_port; }
    // Where the upgrades on routes that accept WebSockets arrive (newConnection).
    QWebSocketServer &webSockets() { return m_webSockets; }
    QThreadPool &workers() { return m_workers; }

private:
    RouteChoice choose(HttpRequest &request) const;
    void serve(HttpRequest request, RouteChoice choice, HttpConnection *connection);

    const JwtCodec *m_codec;
    QWebSocketServer m_webSockets;
    QThreadPool m_workers;
    std::vector<Route> m_routes;
    // Per route, its path pattern as the gateway matches it.
    std::vector<RoutePath> m_routePaths;
    RouteIndex m_routeIndex;
    quint16 m_port = 0;
};

} // namespace hl::localbackend
