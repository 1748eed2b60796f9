/*
 * Shares a limited number of blocking connections between threads. acquire() claims a slot under
 * the mutex, and the lease's destructor returns it through giveBack(), which wakes one waiter.
 */
#include "db/connection_pool.h"

#include <QMutexLocker>

namespace hl::localbackend {

ConnectionPool::Lease::Lease(ConnectionPool &pool, std::unique_ptr<PgConnection> connection)
    : m_pool(&pool), m_connection(std::move(connection))
{
}

ConnectionPool::Lease::Lease(Lease &&other) noexcept
    : m_pool(other.m_pool), m_connection(std::move(other.m_connection))
{
}

ConnectionPool::Lease::~Lease()
{
    if (m_connection)
        m_pool->giveBack(std::move(m_connection));
}

ConnectionPool::ConnectionPool(QByteArray connectionInfo, int size)
    : m_connectionInfo(std::move(connectionInfo)), m_size(size)
{
}

ConnectionPool::Lease ConnectionPool::acquire()
{
    QMutexLocker lock(&m_mutex);
    // Checked again after each wake-up, since another thread may have taken the slot first.
    while (m_idle.empty() && m_leased >= m_size)
        m_returned.wait(&m_mutex);
    ++m_leased;
    while (!m_idle.empty()) {
        std::unique_ptr<PgConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        if (connection->isAlive())
            return Lease(*this, std::move(connection));
    }
    // Connecting can take long, so it happens without the mutex; the slot is already counted,
    // which keeps the limit.
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<PgConnection>(m_connectionInfo));
    } catch (...) {
        // Without this the slot would be lost and a waiter could sleep although there is room.
        QMutexLocker relock(&m_mutex);
        --m_leased;
        m_returned.wakeOne();
        throw;
    }
}

void ConnectionPool::giveBack(std::unique_ptr<PgConnection> connection)
{
    if (!connection->isReusable())
        connection.reset();
    QMutexLocker lock(&m_mutex);
    --m_leased;
    if (connection)
        m_idle.push_back(std::move(connection));
    m_returned.wakeOne();
}

} // namespace hl::localbackend
