#pragma once

#include "db/pg_connection.h"

#include <QByteArray>
#include <QMutex>
#include <QWaitCondition>

#include <memory>
#include <vector>

namespace hl::localbackend {

// A fixed number of libpq connections shared by the worker threads. Connections open lazily; a
// connection that comes back broken or inside a transaction is dropped instead of reused.
class ConnectionPool
{
public:
    class Lease
    {
    public:
        Lease(ConnectionPool &pool, std::unique_ptr<PgConnection> connection);
        Lease(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        ~Lease();

        PgConnection &connection() { return *m_connection; }
        PgConnection *operator->() { return m_connection.get(); }

    private:
        ConnectionPool *m_pool;
        std::unique_ptr<PgConnection> m_connection;
    };

    ConnectionPool(QByteArray connectionInfo, int size);

    // Blocks while every connection is leased.
    Lease acquire();
    int size() const { return m_size; }
    const QByteArray &connectionInfo() const { return m_connectionInfo; }

private:
    void giveBack(std::unique_ptr<PgConnection> connection);

    const QByteArray m_connectionInfo;
    const int m_size;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    int m_leased = 0;
};

} // namespace hl::localbackend
