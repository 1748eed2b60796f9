/*
 * Lends connections to coroutines on one thread, so the counters need no lock. acquire() takes an
 * idle connection, opens one or queues a Turn; the Lease it returns hands the connection back
 * through giveBack(), which rolls back an open transaction first, and release() then serves the
 * head of the queue or refills the idle list. m_leased counts slots rather than connections, so a
 * slot passed to a waiter leaves the count as it is.
 */
#include "db/async_connection_pool.h"

#include "db/database_error.h"

#include <QMetaObject>

namespace hl::localbackend {

// Waits in line until a connection (or the right to open one) is passed on.
class AsyncConnectionPool::Turn
{
public:
    Turn(AsyncConnectionPool &pool, std::unique_ptr<AsyncConnection> *handedOver)
        : m_pool(pool), m_handedOver(handedOver)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The pointer leads to a local of acquire(), which stays in place in the coroutine's frame
        // while it is suspended.
        m_pool.m_waiting.push_back({waiting, m_handedOver});
    }
    void await_resume() const noexcept {}

private:
    AsyncConnectionPool &m_pool;
    std::unique_ptr<AsyncConnection> *m_handedOver;
};

AsyncConnectionPool::Lease::Lease(AsyncConnectionPool &pool, std::unique_ptr<AsyncConnection> connection)
    : m_pool(&pool), m_connection(std::move(connection))
{
}

AsyncConnectionPool::Lease::Lease(Lease &&other) noexcept
    : m_pool(std::move(other.m_pool)), m_connection(std::move(other.m_connection))
{
}

AsyncConnectionPool::Lease::~Lease()
{
    // A lease that was moved from has no connection, and m_pool is null once the pool is gone; the
    // connection then simply closes with the lease.
    if (m_connection && m_pool)
        m_pool->giveBack(std::move(m_connection));
}

AsyncConnectionPool::AsyncConnectionPool(QByteArray connectionInfo, int size)
    : m_connectionInfo(std::move(connectionInfo)), m_size(size)
{
}

AsyncConnectionPool::~AsyncConnectionPool() = default;

QCoro::Task<AsyncConnectionPool::Lease> AsyncConnectionPool::acquire()
{
    std::unique_ptr<AsyncConnection> connection;
    if (!m_waiting.empty() || (m_idle.empty() && m_leased >= m_size)) {
        // First come, first served: a newcomer never overtakes those already waiting.
        Turn turn(*this, &connection);
        co_await turn;
    } else {
        // Counted before the opening below can suspend, so callers arriving meanwhile see the slot
        // taken. With a size of 2 and one lease out, this caller makes it 2 and the next one
        // waits.
        ++m_leased;
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    // The server may have ended the connection while it lay idle; the slot is kept and a new
    // connection is opened in it.
    if (connection && !connection->connection().isAlive())
        connection.reset();
    if (!connection) {
        try {
            QCoro::Task<std::unique_ptr<AsyncConnection>> opening = AsyncConnection::open(m_connectionInfo);
            connection = co_await opening;
        } catch (const DatabaseError &) {
            // Gives the slot up, or the count would stay one too high; a waiter in line then tries
            // to open a connection itself.
            release(nullptr);
            throw;
        }
    }
    co_return Lease(*this, std::move(connection));
}

void AsyncConnectionPool::giveBack(std::unique_ptr<AsyncConnection> connection)
{
    const PGTransactionStatusType state = PQtransactionStatus(connection->connection().handle());
    if (PQstatus(connection->connection().handle()) == CONNECTION_OK &&
        (state == PQTRANS_INTRANS || state == PQTRANS_INERROR)) {
        // A lease's destructor leads here and cannot await, so the task is left to run on its own
        // and owns the connection meanwhile.
        rollBackThenGiveBack(std::move(connection));
        return;
    }
    release(std::move(connection));
}

QCoro::Task<void> AsyncConnectionPool::rollBackThenGiveBack(std::unique_ptr<AsyncConnection> connection)
{
    // The pool may be destroyed while the rollback is awaited.
    QPointer<AsyncConnectionPool> self(this);
    try {
        QCoro::Task<std::vector<PgResult>> rollback =
            connection->execPipeline({PgConnection::Statement{QByteArrayLiteral("rollback"), {}}});
        co_await rollback;
    } catch (const DatabaseError &) {
        // The connection is then not idle and release() drops it.
    }
    if (self)
        self->release(std::move(connection));
}

void AsyncConnectionPool::release(std::unique_ptr<AsyncConnection> connection)
{
    if (connection && !connection->connection().isReusable())
        connection.reset();
    if (m_waiting.empty()) {
        --m_leased;
        if (connection)
            m_idle.push_back(std::move(connection));
        return;
    }
    // m_leased stays unchanged here, so a newcomer cannot take the slot before the queued resume
    // runs.
    const Waiter next = m_waiting.front();
    m_waiting.pop_front();
    *next.handedOver = std::move(connection);
    // From the event loop: whoever gave the connection back finishes first.
    QMetaObject::invokeMethod(
        this, [coroutine = next.coroutine] { coroutine.resume(); }, Qt::QueuedConnection);
}

} // namespace hl::localbackend

#include "moc_async_connection_pool.cpp"
