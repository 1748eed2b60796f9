#include "backend/realtime/realtime_stream.h"

#include "backend/backend_exception.h"
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"

namespace hl::backend {

namespace {

// A refusal that asking again will not change (missing table, bad filter, no right to read).
bool isFinal(int status)
{
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

RealtimeStream::RealtimeStream(RealtimeClient &realtime, StreamQuery query, Loader loader, QObject *parent)
    : QObject(parent)
    , m_realtime(&realtime)
    , m_query(std::move(query))
    , m_loader(std::move(loader))
    , m_list(m_query.primaryKey, m_query.order, m_query.limit)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &RealtimeStream::reload);

    const QString name = m_query.schema + QLatin1Char(':') + m_query.table + QLatin1Char(':') +
                         QString::number(realtime.nextStreamNumber());
    m_channel = realtime.channel(name);
    m_channel->onPostgresChanges(PostgresChangeEvent::All, m_query.schema, m_query.table, m_query.filter,
                                 [this](const PostgresChangePayload &change) { handleChange(change); });
    m_channel->subscribe(
        [this](RealtimeSubscribeStatus status, const QString &error) { handleStatus(status, error); });
    // The first rows need not wait for the socket; they are read again once the channel has joined.
    reload();
}

RealtimeStream::~RealtimeStream()
{
    m_closed = true;
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

void RealtimeStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_retryTimer.stop();
    ++m_generation; // answers still on their way are dropped
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
    Q_EMIT closed();
}

void RealtimeStream::reload()
{
    if (m_closed)
        return;
    m_retryTimer.stop();
    m_loading = true;
    m_changesDuringLoad.clear();
    runLoad(QPointer<RealtimeStream>(this), m_loader, ++m_generation);
}

QCoro::Task<> RealtimeStream::runLoad(QPointer<RealtimeStream> self, Loader loader, int generation)
{
    try {
        const QJsonArray rows = co_await loader();
        if (self)
            self->handleLoaded(generation, rows);
    } catch (const BackendException &error) {
        if (self)
            self->handleLoadFailed(generation, error.status(), error.message());
    } catch (const std::exception &error) {
        if (self)
            self->handleLoadFailed(generation, 0, QString::fromUtf8(error.what()));
    }
}

void RealtimeStream::handleLoaded(int generation, const QJsonArray &rows)
{
    if (generation != m_generation || m_closed)
        return;
    m_loading = false;
    m_loaded = true;
    m_failedLoads = 0;
    m_list.replace(rows);
    // Changes that came while the answer was on its way may be newer than it.
    for (const PostgresChangePayload &change : std::as_const(m_changesDuringLoad))
        m_list.apply(change);
    m_changesDuringLoad.clear();
    show();
}

void RealtimeStream::handleLoadFailed(int generation, int status, const QString &message)
{
    if (generation != m_generation || m_closed)
        return;
    m_loading = false;
    Q_EMIT errorOccurred(message);
    if (isFinal(status)) {
        close();
        return;
    }
    m_retryTimer.setInterval(m_realtime ? m_realtime->retryDelay(++m_failedLoads) : std::chrono::seconds(10));
    m_retryTimer.start();
}

void RealtimeStream::handleChange(const PostgresChangePayload &change)
{
    if (m_closed)
        return;
    if (m_loading)
        m_changesDuringLoad.append(change);
    // Before the first rows arrive there is nothing to show a change against.
    if (m_list.apply(change) && m_loaded)
        show();
}

void RealtimeStream::handleStatus(RealtimeSubscribeStatus status, const QString &error)
{
    if (m_closed)
        return;
    switch (status) {
    case RealtimeSubscribeStatus::Subscribed:
        reload();
        break;
    case RealtimeSubscribeStatus::ChannelError:
    case RealtimeSubscribeStatus::TimedOut:
        Q_EMIT errorOccurred(error);
        break;
    case RealtimeSubscribeStatus::Closed:
        close();
        break;
    }
}

void RealtimeStream::show()
{
    const QJsonArray rows = m_list.visibleRows();
    if (m_hasShown && rows == m_shown)
        return;
    m_hasShown = true;
    m_shown = rows;
    Q_EMIT rowsChanged(rows);
}

} // namespace hl::backend
