#include "http/prompt_acks.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace hl::localbackend {

namespace {

const char *const promptAcksHooked = "hl_promptAcks";

// Linux leaves quick-ACK mode on its own after a while, so it is asked for again after every read;
// asking also sends an acknowledgement the kernel was holding back.
void askForQuickAcks(QTcpSocket *socket)
{
    const int quickAck = 1;
    ::setsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &quickAck, sizeof quickAck);
}

} // namespace

void acknowledgePromptly(QTcpServer &listener)
{
    // The HTTP server takes each new socket in its own slot, connected before this one; the sockets
    // stay children of the listener.
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&listener] {
        for (QTcpSocket *socket : listener.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
            if (socket->property(promptAcksHooked).toBool())
                continue;
            socket->setProperty(promptAcksHooked, true);
            askForQuickAcks(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { askForQuickAcks(socket); });
        }
    });
}

} // namespace hl::localbackend
