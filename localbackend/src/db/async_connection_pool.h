#pragma once

#include "db/async_connection.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace hl::localbackend {

// Connections for code on the event-loop thread, opened as needed up to a fixed number; a request
// arriving while all are out waits in line. A connection given back inside a transaction (its
// request failed half-way) is rolled back before anyone else gets it; a broken one is dropped.
class AsyncConnectionPool : public QObject
{
    Q_OBJECT

public:
    class Lease
    {
    public:
        Lease(AsyncConnectionPool &pool, std::unique_ptr<AsyncConnection> connection);
        Lease(Lease &&other) noexcept;
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;
        ~Lease();

        AsyncConnection *operator->() { return m_connection.get(); }

    private:
        QPointer<AsyncConnectionPool> m_pool;
        std::unique_ptr<AsyncConnection> m_connection;
    };

    AsyncConnectionPool(QByteArray connectionInfo, int size);
    ~AsyncConnectionPool() override;

    // Throws DatabaseError when a new connection cannot be opened.
    QCoro::Task<Lease> acquire();

private:
    class Turn;
    struct Waiter
    {
        std::coroutine_handle<> coroutine;
        std::unique_ptr<AsyncConnection> *handedOver; // left empty: open a new one
    };

    void giveBack(std::unique_ptr<AsyncConnection> connection);
    QCoro::Task<void> rollBackThenGiveBack(std::unique_ptr<AsyncConnection> connection);
    // Passes the connection (or, when it is null or broken, the right to open one) to the first
    // in line; with nobody waiting it becomes idle.
    void release(std::unique_ptr<AsyncConnection> connection);

    const QByteArray m_connectionInfo;
    const int m_size;
    std::vector<std::unique_ptr<AsyncConnection>> m_idle;
    int m_leased = 0; // handed out, being opened, being rolled back, or passed to a waiter
    std::deque<Waiter> m_waiting;
};

} // namespace hl::localbackend
