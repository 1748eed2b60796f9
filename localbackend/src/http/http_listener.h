#pragma once

#include "http/http_connection.h"

#include <QTcpServer>

namespace hl::localbackend {

// The gateway's listening socket: every connection it accepts is an HttpConnection.
class HttpListener : public QTcpServer
{
    Q_OBJECT
public:
    HttpListener(HttpConnection::Handlers handlers, QObject *parent);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    HttpConnection::Handlers m_handlers;
};

} // namespace hl::localbackend
