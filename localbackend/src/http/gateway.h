#pragma once

#include "http/route.h"
#include "jwt/jwt_codec.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QThreadPool>

#include <vector>

class QHttpServerResponder;

namespace hl::localbackend {

// The one HTTP listener of the local backend (on 127.0.0.1) or of the services beside a hosted
// project (where their settings say). It answers CORS preflights,
// applies the key check, picks the route and runs its handler: a blocking handler on a worker
// thread, so one slow statement never stalls other requests or the WebSocket connections on the
// event loop; an awaiting handler on the event loop itself. A request body larger than its route
// takes is refused before it is read whole (RequestGuard).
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
    // For WebSocket upgrades (newWebSocketConnection / nextPendingWebSocketConnection).
    QHttpServer &server() { return m_server; }
    QThreadPool &workers() { return m_workers; }

private:
    void dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    // The route that serves `method` on `path`; `pathMatched` tells a 405 from a 404.
    const Route *matchRoute(const QByteArray &method, const QString &path, bool *pathMatched,
                            QStringList *captures) const;

    const JwtCodec *m_codec;
    QHttpServer m_server;
    QThreadPool m_workers;
    std::vector<Route> m_routes;
    // Per route, the text a path must begin with for its expression to be worth running.
    std::vector<QString> m_routePrefixes;
    quint16 m_port = 0;
};

} // namespace hl::localbackend
