#pragma once

#include "backend/realtime/postgres_change_payload.h"
#include "backend/realtime/realtime_subscribe_status.h"
#include "backend/realtime/row_changes.h"
#include "backend/realtime/stream_list.h"
#include "backend/realtime/stream_query.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace hl::backend {

class RealtimeChannel;
class RealtimeClient;

// A live list: the rows of a query, loaded over REST and kept current by realtime changes. Every
// change shows the whole list again through rowsChanged, and what it did through rowsEdited: the
// rows it touched, or the whole list when it was read again. After the channel joins again (a reconnect)
// everything is read anew, since changes may have been missed meanwhile. A list with a change feed
// hears of changes there and reads the rows of each changed key again; so does any list for a change
// the server sent cut (a row too large for it, or one it could not check). Failures come as
// errorOccurred; one the server refuses for good (a 4xx, or realtime refusing the changes) also ends
// the list (closed).
class RealtimeStream : public QObject
{
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QJsonArray>()>;
    // Reads the rows whose StreamQuery::rereadColumn() holds one key.
    using KeyLoader = std::function<QCoro::Task<QJsonArray>(const QString &key)>;

    RealtimeStream(RealtimeClient &realtime, StreamQuery query, Loader loader, KeyLoader keyLoader = {},
                   QObject *parent = nullptr);
    ~RealtimeStream() override;

    const StreamQuery &query() const { return m_query; }
    // The last list shown; empty until the first load.
    QJsonArray rows() const;
    bool hasRows() const { return m_hasShown; }
    bool isClosed() const { return m_closed; }
    void close();

Q_SIGNALS:
    void rowsChanged(const QJsonArray &rows);
    // The first time, and after every read of the whole list, `whole`; a list that grows by one row
    // then tells that row alone, however long it is.
    void rowsEdited(const hl::backend::RowChanges &changes);
    void errorOccurred(const QString &message);
    void closed();

private:
    // Reads the whole list, or the rows of one feed key when `key` is given.
    static QCoro::Task<> runLoad(QPointer<RealtimeStream> self, Loader loader, int generation,
                                 std::optional<QString> key = std::nullopt);

    void reload();
    void handleLoaded(int generation, const QJsonArray &rows);
    void handleLoadFailed(int generation, int status, const QString &message);
    void handleChange(const PostgresChangePayload &change);
    void handleFeedChange(const PostgresChangePayload &change);
    void readKey(const QString &key);
    void handleKeyLoaded(int generation, const QString &key, const QJsonArray &rows);
    void handleStatus(RealtimeSubscribeStatus status, const QString &error);
    void show();

    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
    StreamQuery m_query;
    Loader m_loader;
    KeyLoader m_keyLoader;
    StreamList m_list;
    QList<PostgresChangePayload> m_changesDuringLoad;
    // Keys read again: changed while the whole list was being read, being read, changed again meanwhile.
    QSet<QString> m_keysChangedDuringLoad;
    QSet<QString> m_keysReading;
    QSet<QString> m_keysStale;
    QTimer m_retryTimer;
    int m_generation = 0;
    int m_failedLoads = 0;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_closed = false;
    bool m_hasShown = false;
    // The last list rowsChanged gave, kept only while someone listens to it.
    QJsonArray m_shown;
};

} // namespace hl::backend
