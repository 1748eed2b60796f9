#pragma once

namespace hl::localbackend {

// Makes the connection acknowledge the data it receives next at once instead of after the kernel's
// delayed-ACK timer, and sends an acknowledgement the kernel was holding back. Qt's HTTP client
// leaves Nagle's algorithm on, so the last piece of a large request body waits until everything
// before it is acknowledged: without this an insert of a few hundred kilobytes could sit 40 ms in
// the client's socket before its last bytes went out. Linux leaves quick-ACK mode on its own after
// a while, so it is asked for again after each read that leaves a request unfinished.
void askForQuickAcks(int socketDescriptor);

} // namespace hl::localbackend
