/*
 * Turns each accepted descriptor into a socket served by its own HttpConnection.
 */
#include "http/http_listener.h"

#include <QTcpSocket>

namespace hl::localbackend {

HttpListener::HttpListener(HttpConnection::Handlers handlers, QObject *parent)
    : QTcpServer(parent), m_handlers(std::move(handlers))
{
}

void HttpListener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Makes itself a child of the socket, so it is freed with it at the latest.
    new HttpConnection(socket, m_handlers);
}

} // namespace hl::localbackend

#include "moc_http_listener.cpp"
