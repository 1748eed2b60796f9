/*
 * Keeps one topic joined over the client's socket and hands incoming row changes to the callbacks
 * bound to them. m_wantJoined holds what the caller asked for and m_state how far the join has
 * come; the timers and socket events compare the two to decide whether to join again. Each join
 * sends all bindings, and the server's reply must echo them before changes are delivered. Bindings
 * are therefore to be added before subscribing.
 */
#include "backend/realtime/realtime_channel.h"

#include "backend/realtime/realtime_client.h"

#include <QJsonArray>
#include <QJsonValue>

#include <chrono>

namespace hl::backend {

namespace {

constexpr std::chrono::seconds joinTimeout{10};

QJsonObject bindingConfig(PostgresChangeEvent event, const QString &schema, const QString &table,
                          const std::optional<PostgresChangeFilter> &filter)
{
    QJsonObject config{{QStringLiteral("event"), postgresChangeEventName(event)},
                       {QStringLiteral("schema"), schema},
                       {QStringLiteral("table"), table}};
    // Without a filter the key is left out, and bindingsMatch() then expects an echo with none or
    // an empty one.
    if (filter)
        config.insert(QStringLiteral("filter"), filter->toString());
    return config;
}

bool containsId(const QJsonArray &ids, qint64 id)
{
    for (const QJsonValue &value : ids) {
        // Going through QVariant accepts ids sent as numbers and as numeric strings alike.
        if (value.toVariant().toLongLong() == id)
            return true;
    }
    return false;
}

} // namespace

// The client is the QObject parent, so it deletes the channel, and the m_client reference stays
// valid for the channel's life.
RealtimeChannel::RealtimeChannel(RealtimeClient &client, const QString &topic)
    : QObject(&client), m_client(client), m_topic(topic)
{
    m_joinTimer.setSingleShot(true);
    m_joinTimer.setInterval(joinTimeout);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Joining)
            fail(RealtimeSubscribeStatus::TimedOut, QStringLiteral("The join was not answered in time"));
    });
    m_rejoinTimer.setSingleShot(true);
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        // Everything is checked again because the caller or the socket may have changed during the
        // wait. If the socket is down, handleSocketOpened() joins later instead.
        if (m_wantJoined && m_state != State::Joined && m_state != State::Joining && m_client.isConnected())
            sendJoin();
    });
}

RealtimeChannel &RealtimeChannel::onPostgresChanges(PostgresChangeEvent event, const QString &schema,
                                                    const QString &table,
                                                    const std::optional<PostgresChangeFilter> &filter,
                                                    ChangeCallback callback)
{
    // The server id stays unset until a join reply assigns one.
    m_bindings.push_back({event, schema, table, filter, std::move(callback), std::nullopt});
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback)
{
    // A later call can replace the callback even when already subscribed; an empty one leaves the
    // earlier callback in place.
    if (callback)
        m_statusCallback = std::move(callback);
    if (m_wantJoined)
        return;
    // Set before connectSocket(), since handleSocketOpened() joins only a channel that wants it.
    m_wantJoined = true;
    m_failedJoins = 0;
    if (m_client.isConnected())
        sendJoin();
    else
        m_client.connectSocket();
}

void RealtimeChannel::unsubscribe()
{
    if (!m_wantJoined)
        return;
    // Cleared first, so that neither a timer nor a reopened socket joins again.
    m_wantJoined = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // A leave is sent only if a join is in force or under way; otherwise the server has nothing to
    // end.
    if ((m_state == State::Joined || m_state == State::Joining) && m_client.isConnected())
        m_client.push({m_topic, QStringLiteral("phx_leave"), {}, m_client.makeRef(), m_joinRef});
    // The state is final before the callback runs, so the callback may subscribe again.
    m_state = State::Closed;
    report(RealtimeSubscribeStatus::Closed);
}

void RealtimeChannel::sendJoin()
{
    QJsonArray changes;
    for (Binding &binding : m_bindings) {
        // Server ids hold for one join only; an old one could match changes meant for another
        // binding.
        binding.serverId.reset();
        changes.append(bindingConfig(binding.event, binding.schema, binding.table, binding.filter));
    }
    const QJsonObject config{{QStringLiteral("broadcast"),
                              QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
                             {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()},
                                                                      {QStringLiteral("enabled"), false}}},
                             {QStringLiteral("postgres_changes"), changes},
                             {QStringLiteral("private"), false}};
    // A fresh ref for every join, sent as both ref and join ref. Replies, closes and errors that
    // carry an older ref can then be recognised as stale.
    m_joinRef = m_client.makeRef();
    m_state = State::Joining;
    m_client.push(
        {m_topic,
         QStringLiteral("phx_join"),
         {{QStringLiteral("config"), config}, {QStringLiteral("access_token"), m_client.bearerToken()}},
         m_joinRef,
         m_joinRef});
    m_joinTimer.start();
}

void RealtimeChannel::handleMessage(const PhoenixMessage &message)
{
    const QString &event = message.event;
    if (event == QLatin1String("phx_reply")) {
        // Replies to other pushes, such as a leave or a token, and to earlier joins are ignored
        // here.
        if (m_state == State::Joining && message.ref == m_joinRef)
            handleJoinReply(message.payload);
    } else if (event == QLatin1String("postgres_changes")) {
        if (m_state == State::Joined)
            handleChange(message.payload);
    } else if (event == QLatin1String("system")) {
        if (message.payload.value(QStringLiteral("status")).toString() != QLatin1String("error"))
            return;
        const QString text = message.payload.value(QStringLiteral("message")).toString();
        // A system error is only reported: the state stays as it is and no rejoin is started.
        report(RealtimeSubscribeStatus::ChannelError, text);
        if (message.payload.value(QStringLiteral("extension")).toString() ==
            QLatin1String("postgres_changes"))
            Q_EMIT changesRefused(text);
    } else if (event == QLatin1String("phx_close")) {
        // A close for an earlier join of this topic is stale.
        if (!message.ref.isEmpty() && message.ref != m_joinRef)
            return;
        m_joinTimer.stop();
        m_rejoinTimer.stop();
        // A close by the server counts as final, unlike phx_error below, which goes through fail()
        // and is retried.
        m_wantJoined = false;
        m_state = State::Closed;
        report(RealtimeSubscribeStatus::Closed);
    } else if (event == QLatin1String("phx_error")) {
        // An error without a ref is taken to concern the current join.
        if (!message.ref.isEmpty() && message.ref != m_joinRef)
            return;
        fail(RealtimeSubscribeStatus::ChannelError, QStringLiteral("The channel failed on the server"));
    }
}

void RealtimeChannel::handleJoinReply(const QJsonObject &payload)
{
    m_joinTimer.stop();
    const QJsonObject response = payload.value(QStringLiteral("response")).toObject();
    if (payload.value(QStringLiteral("status")).toString() != QLatin1String("ok")) {
        fail(RealtimeSubscribeStatus::ChannelError, response.value(QStringLiteral("reason")).toString());
        return;
    }
    if (response.contains(QStringLiteral("postgres_changes")) &&
        !bindingsMatch(response.value(QStringLiteral("postgres_changes")).toArray())) {
        // The server has accepted the join, so it is told to leave. This bypasses fail() and
        // clears m_wantJoined, so no retry follows; only a new subscribe() starts over.
        m_client.push({m_topic, QStringLiteral("phx_leave"), {}, m_client.makeRef(), m_joinRef});
        m_wantJoined = false;
        m_state = State::Closed;
        report(RealtimeSubscribeStatus::ChannelError,
               QStringLiteral("mismatch between server and client bindings for postgres changes"));
        return;
    }
    m_state = State::Joined;
    // The next failure begins again at the first retry delay.
    m_failedJoins = 0;
    report(RealtimeSubscribeStatus::Subscribed);
}

bool RealtimeChannel::bindingsMatch(const QJsonArray &echoed)
{
    if (echoed.size() != qsizetype(m_bindings.size()))
        return false;
    // Entries are paired by position, so m_bindings must still have the size and order that
    // sendJoin() sent. An unknown event name gives nullopt, which differs from every event and
    // counts as a mismatch.
    for (qsizetype i = 0; i < echoed.size(); ++i) {
        Binding &binding = m_bindings[size_t(i)];
        const QJsonObject entry = echoed.at(i).toObject();
        const QString filter = binding.filter ? binding.filter->toString() : QString();
        if (postgresChangeEventFromName(entry.value(QStringLiteral("event")).toString()) != binding.event ||
            entry.value(QStringLiteral("schema")).toString() != binding.schema ||
            entry.value(QStringLiteral("table")).toString() != binding.table ||
            entry.value(QStringLiteral("filter")).toString() != filter)
            return false;
        // Changes name the bindings they are for by this id. If a later entry fails to match, ids
        // already stored are reset by the next sendJoin().
        binding.serverId = entry.value(QStringLiteral("id")).toInteger();
    }
    return true;
}

void RealtimeChannel::handleChange(const QJsonObject &payload)
{
    const std::optional<PostgresChangePayload> change =
        PostgresChangePayload::fromData(payload.value(QStringLiteral("data")).toObject());
    if (!change)
        return;
    const QJsonArray ids = payload.value(QStringLiteral("ids")).toArray();
    // Callbacks may unsubscribe or add nothing; copy what is needed first so the loop stays valid.
    std::vector<ChangeCallback> targets;
    for (const Binding &binding : m_bindings) {
        const bool eventMatches =
            binding.event == PostgresChangeEvent::All || binding.event == change->eventType;
        // All three must hold: the kind fits, the join gave the binding an id, and the change
        // lists that id. One change can reach several bindings.
        if (eventMatches && binding.serverId && containsId(ids, *binding.serverId))
            targets.push_back(binding.callback);
    }
    for (const ChangeCallback &callback : targets) {
        if (callback)
            callback(*change);
    }
}

void RealtimeChannel::handleSocketOpened()
{
    // Joins a channel whose subscribe() came before the socket was open, and one that
    // handleSocketLost() marked as errored.
    if (m_wantJoined && m_state != State::Joined && m_state != State::Joining)
        sendJoin();
}

void RealtimeChannel::handleSocketLost()
{
    m_joinTimer.stop();
    // No rejoin is timed while the socket is down. m_wantJoined stays set, so handleSocketOpened()
    // joins once it is back.
    m_rejoinTimer.stop();
    if (m_state == State::Joined || m_state == State::Joining) {
        m_state = State::Errored;
        report(RealtimeSubscribeStatus::ChannelError, QStringLiteral("The realtime connection was lost"));
    }
}

void RealtimeChannel::pushAccessToken(const QString &token)
{
    // A channel that is not joined needs no push, because sendJoin() puts the client's current
    // token into the join itself.
    if (m_state == State::Joined)
        m_client.push({m_topic,
                       QStringLiteral("access_token"),
                       {{QStringLiteral("access_token"), token}},
                       m_client.makeRef(),
                       m_joinRef});
}

void RealtimeChannel::fail(RealtimeSubscribeStatus status, const QString &error)
{
    m_joinTimer.stop();
    m_state = State::Errored;
    report(status, error);
    // Tested after the report because the callback may have unsubscribed, in which case no rejoin
    // must be scheduled.
    if (m_wantJoined) {
        // Counted up before use: the first failure asks for retryDelay(1), the second for
        // retryDelay(2), until a join succeeds.
        m_rejoinTimer.setInterval(m_client.retryDelay(++m_failedJoins));
        m_rejoinTimer.start();
    }
}

void RealtimeChannel::report(RealtimeSubscribeStatus status, const QString &error)
{
    // The callback runs before the signal, so slots see whatever the callback has already changed.
    if (m_statusCallback)
        m_statusCallback(status, error);
    Q_EMIT statusChanged(status, error);
}

} // namespace hl::backend

#include "moc_realtime_channel.cpp"
