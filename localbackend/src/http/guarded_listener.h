#pragma once

#include "http/request_guard.h"

#include <QTcpServer>

namespace hl::localbackend {

// The gateway's listening socket: every connection it accepts gets a RequestGuard that reads ahead
// of the HTTP server.
class GuardedListener : public QTcpServer
{
    Q_OBJECT
public:
    GuardedListener(RequestGuard::RouteLookup lookup, QObject *parent);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    RequestGuard::RouteLookup m_lookup;
};

} // namespace hl::localbackend
