#include "backend/realtime/realtime_stream.h"

#include "backend/backend_exception.h"
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"

#include <QMetaMethod>

#include <utility>

namespace hl::backend {

namespace {

// A refusal that asking again will not change (missing table, bad filter, no right to read).
bool isFinal(int status)
{
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// A change the server could not send whole: a row too large for it comes with its short values
// only ("Error 413: Payload Too Large"), one the subscriber may not read without any.
bool isCut(const PostgresChangePayload &change)
{
    return change.errors.isArray() && !change.errors.toArray().isEmpty();
}

// The value of `column` in `record` as a key text, if it has one.
std::optional<QString> keyIn(const QJsonObject &record, const QString &column)
{
    const QJsonValue key = record.value(column);
    if (key.isString())
        return key.toString();
    if (key.isDouble())
        return QString::number(key.toInteger());
    return std::nullopt;
}

} // namespace

RealtimeStream::RealtimeStream(RealtimeClient &realtime, StreamQuery query, Loader loader,
                               KeyLoader keyLoader, QObject *parent)
    : QObject(parent)
    , m_realtime(&realtime)
    , m_query(std::move(query))
    , m_loader(std::move(loader))
    , m_keyLoader(std::move(keyLoader))
    , m_list(m_query.primaryKey, m_query.order, m_query.limit)
{
    Q_ASSERT(!m_query.feed || m_keyLoader);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &RealtimeStream::reload);

    const QString name = m_query.schema + QLatin1Char(':') + m_query.table + QLatin1Char(':') +
                         QString::number(realtime.nextStreamNumber());
    m_channel = realtime.channel(name);
    if (m_query.feed) {
        m_channel->onPostgresChanges(
            PostgresChangeEvent::All, m_query.schema, m_query.feed->table, m_query.feedFilter(),
            [this](const PostgresChangePayload &change) { handleFeedChange(change); });
    } else {
        const auto apply = [this](const PostgresChangePayload &change) {
            handleChange(change);
        };
        m_channel->onPostgresChanges(PostgresChangeEvent::All, m_query.schema, m_query.table, m_query.filter,
                                     apply);
        // Deletes reach a filtered binding only when the filter's column travels with them, which is
        // the key alone: the list hears every delete it may read and drops the rows it holds.
        if (m_query.needsUnfilteredDeletes())
            m_channel->onPostgresChanges(PostgresChangeEvent::Delete, m_query.schema, m_query.table,
                                         std::nullopt, apply);
    }
    // A list the server will not keep current ends; the reason came as a channel error just before.
    connect(m_channel, &RealtimeChannel::changesRefused, this, &RealtimeStream::close);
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
    // Key reads still on their way are dropped with the generation; the whole read covers them.
    m_keysChangedDuringLoad.clear();
    m_keysReading.clear();
    m_keysStale.clear();
    runLoad(QPointer<RealtimeStream>(this), m_loader, ++m_generation);
}

QCoro::Task<> RealtimeStream::runLoad(QPointer<RealtimeStream> self, Loader loader, int generation,
                                      std::optional<QString> key)
{
    try {
        const QJsonArray rows = co_await loader();
        if (self && key)
            self->handleKeyLoaded(generation, *key, rows);
        else if (self)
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
    // The whole read may have been taken before these changed.
    const QSet<QString> changed = std::exchange(m_keysChangedDuringLoad, {});
    for (const QString &key : changed)
        readKey(key);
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
    const QString column = m_query.rereadColumn();
    if (isCut(change) && change.eventType != PostgresChangeEvent::Delete) {
        // Put in place of the row held, a cut row would blank what it leaves out: read it again.
        const std::optional<QString> key = column.isEmpty() ? std::nullopt : keyIn(change.newRecord, column);
        if (key && m_keyLoader)
            readKey(*key);
        else
            reload();
        return;
    }
    // A read of this row already on its way may have been taken before this change: once more after it.
    if (!column.isEmpty()) {
        const QJsonObject &record =
            change.eventType == PostgresChangeEvent::Delete ? change.oldRecord : change.newRecord;
        if (const std::optional<QString> key = keyIn(record, column); key && m_keysReading.contains(*key))
            m_keysStale.insert(*key);
    }
    if (m_loading)
        m_changesDuringLoad.append(change);
    // Before the first rows arrive there is nothing to show a change against.
    if (m_list.apply(change) && m_loaded)
        show();
}

void RealtimeStream::handleFeedChange(const PostgresChangePayload &change)
{
    if (m_closed)
        return;
    const QJsonObject &record =
        change.eventType == PostgresChangeEvent::Delete ? change.oldRecord : change.newRecord;
    if (const std::optional<QString> key = keyIn(record, m_query.feed->keyColumn))
        readKey(*key);
}

void RealtimeStream::readKey(const QString &key)
{
    if (m_loading) {
        m_keysChangedDuringLoad.insert(key);
        return;
    }
    // One read per key at a time; a change meanwhile reads it once more afterwards, so an older
    // answer never lands after a newer one.
    if (m_keysReading.contains(key)) {
        m_keysStale.insert(key);
        return;
    }
    m_keysReading.insert(key);
    runLoad(
        QPointer<RealtimeStream>(this), [read = m_keyLoader, key] { return read(key); }, m_generation, key);
}

void RealtimeStream::handleKeyLoaded(int generation, const QString &key, const QJsonArray &rows)
{
    if (generation != m_generation || m_closed)
        return;
    m_keysReading.remove(key);
    if (m_list.replaceMatching(m_query.rereadColumn(), key, rows) && m_loaded)
        show();
    if (m_keysStale.remove(key))
        readKey(key);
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

QJsonArray RealtimeStream::rows() const
{
    return m_hasShown ? m_list.visibleRows() : QJsonArray();
}

void RealtimeStream::show()
{
    RowChanges changes = m_list.takeChanges();
    const bool first = !m_hasShown;
    if (!first && !changes.whole && changes.changes.isEmpty())
        return;
    m_hasShown = true;
    // The whole list only for those who take it: a copy held here would make every later change
    // copy the list.
    if (isSignalConnected(QMetaMethod::fromSignal(&RealtimeStream::rowsChanged))) {
        const QJsonArray rows = m_list.visibleRows();
        if (first || rows != m_shown) {
            m_shown = rows;
            Q_EMIT rowsChanged(rows);
        }
    } else {
        m_shown = {};
    }
    if (first && !changes.whole) {
        changes.whole = true;
        changes.rows = m_list.visibleRows();
        changes.changes.clear();
    }
    Q_EMIT rowsEdited(changes);
}

} // namespace hl::backend

#include "moc_realtime_stream.cpp"
