#pragma once

#include "backend/realtime/phoenix_message.h"
#include "backend/realtime/postgres_change_event.h"
#include "backend/realtime/postgres_change_payload.h"
#include "backend/realtime/realtime_subscribe_status.h"
#include "base/realtime/postgres_change_filter.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace hl::backend {

class RealtimeClient;

// One topic on the realtime socket with its postgres_changes bindings. Channels are made and owned
// by RealtimeClient::channel(); after a lost socket the client joins them again by itself.
class RealtimeChannel : public QObject
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const PostgresChangePayload &)>;
    using StatusCallback = std::function<void(RealtimeSubscribeStatus, const QString &)>;

    enum class State { Closed, Joining, Joined, Errored };

    QString topic() const { return m_topic; }
    State state() const { return m_state; }

    // Bindings are sent with the join, so they are added before subscribe().
    RealtimeChannel &onPostgresChanges(PostgresChangeEvent event, const QString &schema, const QString &table,
                                       const std::optional<PostgresChangeFilter> &filter,
                                       ChangeCallback callback);
    void subscribe(StatusCallback callback = {});
    void unsubscribe();

Q_SIGNALS:
    void statusChanged(hl::backend::RealtimeSubscribeStatus status, const QString &error);
    // The server joined the channel but will send none of the changes asked for (a table outside its
    // publication, a view, a bad filter); reported as a channel error as well.
    void changesRefused(const QString &reason);

private:
    friend class RealtimeClient;

    struct Binding
    {
        PostgresChangeEvent event;
        QString schema;
        QString table;
        std::optional<PostgresChangeFilter> filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient &client, const QString &topic);

    void handleMessage(const PhoenixMessage &message);
    void handleSocketOpened();
    void handleSocketLost();
    void pushAccessToken(const QString &token);

    void sendJoin();
    void handleJoinReply(const QJsonObject &payload);
    void handleChange(const QJsonObject &payload);
    void fail(RealtimeSubscribeStatus status, const QString &error);
    void report(RealtimeSubscribeStatus status, const QString &error = {});
    bool bindingsMatch(const QJsonArray &echoed);

    RealtimeClient &m_client;
    QString m_topic;
    std::vector<Binding> m_bindings;
    StatusCallback m_statusCallback;
    State m_state = State::Closed;
    bool m_wantJoined = false;
    QString m_joinRef;
    int m_failedJoins = 0;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
};

} // namespace hl::backend
