#include "db/async_connection.h"

#include "db/database_error.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <utility>

namespace hl::localbackend {

// Suspends until one of the notifiers fires. The coroutine resumes right inside the notifier's
// signal (a round through the event loop would add a wake-up to every statement), which is why
// the notifiers are never deleted at once (see ~AsyncConnection). The notifiers stay connected for
// the connection's life: a statement then costs no connection made and broken. The read notifier
// also stays switched on from one wait to the next, since switching it costs the event loop a
// registration and a removal each time; only input nobody waits for switches it off (wake()), so
// the server closing an idle connection cannot keep waking the loop.
class AsyncConnection::SocketReady
{
public:
    SocketReady(AsyncConnection &connection, bool orWritable)
        : m_connection(connection), m_orWritable(orWritable)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_connection.m_waiting = waiting;
        m_connection.m_readable->setEnabled(true);
        if (m_orWritable)
            m_connection.m_writable->setEnabled(true);
    }
    void await_resume() const noexcept {}

private:
    AsyncConnection &m_connection;
    bool m_orWritable;
};

AsyncConnection::AsyncConnection(PGconn *connecting)
    : m_connection(std::make_unique<PgConnection>(connecting))
{
}

void AsyncConnection::NotifierDeleter::operator()(QSocketNotifier *notifier) const
{
    // The code that ends a connection may run inside one of its notifiers' signals.
    notifier->setEnabled(false);
    QObject::disconnect(notifier, nullptr, nullptr, nullptr);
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
    // Read once here, so that the statements that want it need not look it up each time.
    QCoro::Task<std::vector<PgResult>> reading = connection->execPipeline(
        {{QByteArrayLiteral("select oid from pg_catalog.pg_database where datname = current_database()"),
          {}}});
    connection->m_databaseOid = (co_await reading).at(0).bytes(0, 0);
    co_return connection;
}

void AsyncConnection::watchSocket()
{
    const int socket = PQsocket(m_connection->handle());
    if (m_readable && m_readable->socket() == socket)
        return;
    m_readable.reset(new QSocketNotifier(socket, QSocketNotifier::Read));
    m_readable->setEnabled(false);
    QObject::connect(m_readable.get(), &QSocketNotifier::activated, m_readable.get(), [this] { wake(); });
    m_writable.reset(new QSocketNotifier(socket, QSocketNotifier::Write));
    m_writable->setEnabled(false);
    QObject::connect(m_writable.get(), &QSocketNotifier::activated, m_writable.get(), [this] { wake(); });
}

AsyncConnection::SocketReady AsyncConnection::socketReady(bool orWritable)
{
    return SocketReady(*this, orWritable);
}

void AsyncConnection::wake()
{
    m_writable->setEnabled(false);
    if (!m_waiting)
        m_readable->setEnabled(false);
    // The coroutine may end this connection: nothing of it is touched after the resume.
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
        waiting.resume();
}

QCoro::Task<std::vector<PgResult>>
AsyncConnection::execPipeline(std::vector<PgConnection::Statement> statements)
{
    PGconn *handle = m_connection->handle();
    PgConnection::Pipeline pipeline = m_connection->startPipeline(statements);
    // A large statement may not fit the socket at once. Input is read meanwhile, so a server
    // busy answering the first statements never waits for us while we wait for it.
    bool readWhileSending = false;
    while (PQflush(handle) == 1) {
        co_await socketReady(true);
        PQconsumeInput(handle);
        readWhileSending = true;
    }
    // No answer can have come before the statements were out, so the socket is waited for before
    // it is read: a look at once would only find it empty.
    bool done = readWhileSending ? m_connection->readPipeline(pipeline) : pipeline.done();
    while (!done) {
        co_await socketReady(false);
        done = m_connection->readPipeline(pipeline);
    }
    co_return m_connection->finishPipeline(pipeline);
}

} // namespace hl::localbackend
