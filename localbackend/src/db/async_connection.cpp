#include "db/async_connection.h"

#include "db/database_error.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QString>

#include <coroutine>

namespace hl::localbackend {

namespace {

// Suspends until one of the notifiers fires. The coroutine resumes right inside the notifier's
// signal (a round through the event loop would add a wake-up to every statement), which is why
// the notifiers are never deleted at once (see ~AsyncConnection).
class SocketActivity
{
public:
    SocketActivity(QSocketNotifier &first, QSocketNotifier *second) : m_first(first), m_second(second) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto wake = [this, waiting] {
            stopWatching();
            waiting.resume();
        };
        m_firstFired = QObject::connect(&m_first, &QSocketNotifier::activated, &m_first, wake);
        m_first.setEnabled(true);
        if (m_second) {
            m_secondFired = QObject::connect(m_second, &QSocketNotifier::activated, m_second, wake);
            m_second->setEnabled(true);
        }
    }
    void await_resume() const noexcept {}

private:
    void stopWatching()
    {
        QObject::disconnect(m_firstFired);
        m_first.setEnabled(false);
        if (m_second) {
            QObject::disconnect(m_secondFired);
            m_second->setEnabled(false);
        }
    }

    QSocketNotifier &m_first;
    QSocketNotifier *m_second;
    QMetaObject::Connection m_firstFired;
    QMetaObject::Connection m_secondFired;
};

} // namespace

AsyncConnection::AsyncConnection(PGconn *connecting)
    : m_connection(std::make_unique<PgConnection>(connecting))
{
}

void AsyncConnection::NotifierDeleter::operator()(QSocketNotifier *notifier) const
{
    // The code that ends a connection may run inside one of its notifiers' signals.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

AsyncConnection::~AsyncConnection() = default;

QCoro::Task<std::unique_ptr<AsyncConnection>> AsyncConnection::open(QByteArray connectionInfo)
{
    PGconn *connecting = PQconnectStart(connectionInfo.constData());
    if (!connecting)
        throw DatabaseError(QStringLiteral("08006"), QStringLiteral("out of memory while connecting"));
    std::unique_ptr<AsyncConnection> connection(new AsyncConnection(connecting));
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(connecting) != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
           polling != PGRES_POLLING_FAILED) {
        connection->watchSocket();
        co_await connection->socketReady(polling == PGRES_POLLING_WRITING);
        polling = PQconnectPoll(connecting);
    }
    if (PQstatus(connecting) != CONNECTION_OK)
        throw connection->connection().connectingFailure();
    connection->watchSocket();
    PQsetnonblocking(connecting, 1);
    co_return connection;
}

void AsyncConnection::watchSocket()
{
    const int socket = PQsocket(m_connection->handle());
    if (m_readable && m_readable->socket() == socket)
        return;
    m_readable.reset(new QSocketNotifier(socket, QSocketNotifier::Read));
    m_readable->setEnabled(false);
    m_writable.reset(new QSocketNotifier(socket, QSocketNotifier::Write));
    m_writable->setEnabled(false);
}

QCoro::Task<void> AsyncConnection::socketReady(bool orWritable)
{
    SocketActivity activity(*m_readable, orWritable ? m_writable.get() : nullptr);
    co_await activity;
}

QCoro::Task<std::vector<PgResult>>
AsyncConnection::execPipeline(std::vector<PgConnection::Statement> statements)
{
    PGconn *handle = m_connection->handle();
    PgConnection::Pipeline pipeline = m_connection->startPipeline(statements);
    // A large statement may not fit the socket at once. Input is read meanwhile, so a server
    // busy answering the first statements never waits for us while we wait for it.
    while (PQflush(handle) == 1) {
        co_await socketReady(true);
        PQconsumeInput(handle);
    }
    while (!m_connection->readPipeline(pipeline))
        co_await socketReady(false);
    co_return m_connection->finishPipeline(pipeline);
}

} // namespace hl::localbackend
