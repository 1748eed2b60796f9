#include "http/prompt_acks.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace hl::localbackend {

void askForQuickAcks(int socketDescriptor)
{
    const int quickAck = 1;
    ::setsockopt(socketDescriptor, IPPROTO_TCP, TCP_QUICKACK, &quickAck, sizeof quickAck);
}

} // namespace hl::localbackend
