#pragma once

#include "db/pg_connection.h"

#include <QByteArray>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace hl::localbackend {

// A libpq connection for code on the event-loop thread: statements go out without blocking and
// their answers are awaited in the event loop, so that thread serves every request itself and no
// request pays for hand-offs to and from a worker thread.
class AsyncConnection
{
public:
    // Connects without blocking. Throws DatabaseError.
    static QCoro::Task<std::unique_ptr<AsyncConnection>> open(QByteArray connectionInfo);
    AsyncConnection(const AsyncConnection &) = delete;
    AsyncConnection &operator=(const AsyncConnection &) = delete;
    ~AsyncConnection();

    // As PgConnection::execPipeline: one round trip, the first failure thrown.
    QCoro::Task<std::vector<PgResult>> execPipeline(std::vector<PgConnection::Statement> statements);
    PgConnection &connection() { return *m_connection; }
    // The oid of the database connected to, as text.
    const QByteArray &databaseOid() const { return m_databaseOid; }

private:
    class SocketReady;

    explicit AsyncConnection(PGconn *connecting);
    // Waits until the socket has input, or (when asked) room for more output.
    SocketReady socketReady(bool orWritable);
    // libpq may change sockets while it connects: the notifiers follow.
    void watchSocket();
    // The socket is ready: the waiting coroutine goes on.
    void wake();

    struct NotifierDeleter
    {
        void operator()(QSocketNotifier *notifier) const;
    };

    std::unique_ptr<PgConnection> m_connection;
    std::unique_ptr<QSocketNotifier, NotifierDeleter> m_readable;
    std::unique_ptr<QSocketNotifier, NotifierDeleter> m_writable;
    std::coroutine_handle<> m_waiting;
    QByteArray m_databaseOid;
};

} // namespace hl::localbackend
