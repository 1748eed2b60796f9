#include "realtime/feed_connection.h"

#include "db/database_error.h"
#include "db/pg_connection.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>

namespace hl::localbackend {

using namespace std::chrono_literals;

namespace {

// The first try comes quickly (an ended connection on a running server), later ones wait for a
// server being started again without pressing it.
constexpr std::chrono::milliseconds firstReopenDelay = 50ms;
constexpr std::chrono::milliseconds longestReopenDelay = 2s;

} // namespace

FeedConnection::FeedConnection(QByteArray connectionInfo, std::function<void(PgConnection &)> prepare,
                               QObject *parent)
    : QObject(parent)
    , m_connectionInfo(std::move(connectionInfo))
    , m_prepare(std::move(prepare))
    , m_reopenTimer(this)
{
    m_reopenTimer.setSingleShot(true);
    connect(&m_reopenTimer, &QTimer::timeout, this, &FeedConnection::reopen);
}

FeedConnection::~FeedConnection() = default;

void FeedConnection::open()
{
    auto connection = std::make_unique<PgConnection>(m_connectionInfo);
    m_prepare(*connection);
    m_connection = std::move(connection);
    m_notifier = new QSocketNotifier(PQsocket(m_connection->handle()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FeedConnection::readInput);
}

void FeedConnection::readInput()
{
    if (!m_connection)
        return;
    if (!PQconsumeInput(m_connection->handle())) {
        drop(lastError());
        return;
    }
    Q_EMIT readable();
}

void FeedConnection::checkHealth()
{
    if (m_connection && PQstatus(m_connection->handle()) == CONNECTION_BAD)
        drop(lastError());
}

QString FeedConnection::lastError() const
{
    // libpq's first line says what happened; the lines after it guess at why.
    return QString::fromUtf8(PQerrorMessage(m_connection->handle()))
        .section(QLatin1Char('\n'), 0, 0)
        .trimmed();
}

void FeedConnection::drop(const QString &reason)
{
    // libpq has closed the socket: the notifier must not watch a descriptor that may be reused. It
    // goes later, as this may run inside its own signal.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    m_connection.reset();
    m_failedReopens = 0;
    m_reopenTimer.setInterval(firstReopenDelay);
    m_reopenTimer.start();
    Q_EMIT lost(reason);
}

void FeedConnection::reopen()
{
    try {
        open();
    } catch (const DatabaseError &) {
        ++m_failedReopens;
        m_reopenTimer.setInterval(
            std::min(firstReopenDelay * (1 << std::min(m_failedReopens, 6)), longestReopenDelay));
        m_reopenTimer.start();
        return;
    }
    Q_EMIT restored();
}

} // namespace hl::localbackend

#include "moc_feed_connection.cpp"
