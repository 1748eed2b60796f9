#pragma once

class QTcpServer;

namespace hl::localbackend {

// Makes every connection the listener accepts acknowledge received data at once instead of after
// the kernel's delayed-ACK timer. Qt's HTTP client leaves Nagle's algorithm on, so the last piece of
// a large request body waits until everything before it is acknowledged: without this an insert of a
// few hundred kilobytes could sit 40 ms in the client's socket before its last bytes went out.
void acknowledgePromptly(QTcpServer &listener);

} // namespace hl::localbackend
