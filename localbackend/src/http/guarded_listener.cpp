#include "http/guarded_listener.h"

#include <QTcpSocket>

namespace hl::localbackend {

GuardedListener::GuardedListener(RequestGuard::RouteLookup lookup, QObject *parent)
    : QTcpServer(parent), m_lookup(std::move(lookup))
{
}

void GuardedListener::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto *guard = new RequestGuard(socket, m_lookup);
    // The HTTP server takes the socket here, connecting its reading after the guard's.
    addPendingConnection(socket);
    guard->followServer();
}

} // namespace hl::localbackend

#include "moc_guarded_listener.cpp"
