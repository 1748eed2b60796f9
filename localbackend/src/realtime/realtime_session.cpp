/*
 * Speaks the Phoenix channel protocol over one client socket and turns joins into entries of the
 * shared subscription registry. Text enters through handleText(), which picks out heartbeats,
 * joins, leaves and token updates. A join runs in two halves: join() checks the token and the
 * entries and sends them off to be described, and finishJoin() registers the subscriptions and
 * replies once the answer is in. Waiting joins and open channels are kept apart, so a topic counts
 * as joined only after finishJoin(). An expired token or a refused token update closes its
 * channel, and outgoing text leaves through sendFrame().
 */
#include "realtime/realtime_session.h"

#include "base/realtime/postgres_change_filter.h"
#include "jwt/jwt_codec.h"
#include "realtime/subscription_registry.h"

#include <QDateTime>
#include <QJsonValue>

#include <chrono>
#include <limits>

namespace hl::localbackend {

namespace {

const QString phoenixTopic = QStringLiteral("phoenix");
// join() insists on this prefix, and sendSystem() relies on that when it cuts it off:
// "realtime:room" is reported as channel "room".
const QString topicPrefix = QStringLiteral("realtime:");

// A stable integer for an entry, so the same entry gets the same id on every join.
qint64 wireIdOf(const QString &event, const QString &schema, const QString &table, const QString &filter)
{
    // The separator keeps neighbouring fields apart; without it schema "a" with table "bc" would
    // hash like schema "ab" with table "c".
    const QString text =
        event + QLatin1Char('\x1f') + schema + QLatin1Char('\x1f') + table + QLatin1Char('\x1f') + filter;
    // The fixed seed keeps the hash from varying with the process's random one, and the mask
    // leaves 31 bits, so the id is never negative.
    return qint64(qHash(text, 0) & 0x7fffffff);
}

// "*" or the change type in capitals; empty for anything else.
QString normalizedEvent(const QString &event)
{
    // Lower case is accepted, so "insert" becomes "INSERT"; the registry later compares this text
    // exactly with the type of a change.
    const QString upper = event.toUpper();
    static const QStringList known{QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                   QStringLiteral("DELETE")};
    return known.contains(upper) ? upper : QString();
}

} // namespace

RealtimeSession::RealtimeSession(quint64 id, std::unique_ptr<QWebSocket> socket, SerializerVersion serializer,
                                 RealtimeIdentity keyIdentity, const JwtCodec &codec,
                                 SubscriptionRegistry &registry, DescribeRequest describe, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_socket(std::move(socket))
    , m_serializer(serializer)
    , m_keyIdentity(std::move(keyIdentity))
    , m_codec(codec)
    , m_registry(registry)
    , m_describe(std::move(describe))
{
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeSession::handleText);
    // The service answers finished() with deleteLater(), which matters because the socket is still
    // emitting its own signal at this point.
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] { Q_EMIT finished(m_id); });
}

RealtimeSession::~RealtimeSession()
{
    // The registry is held by reference and must outlive the session. The socket is disconnected
    // before abort(), or its disconnected signal would emit finished() from a session already
    // being destroyed.
    m_registry.removeSession(m_id);
    m_socket->disconnect(this);
    m_socket->abort();
}

// Expects text already laid out for this socket's serializer, since nothing is converted here;
// send() does that for the session's own messages.
void RealtimeSession::sendFrame(const QString &text)
{
    m_socket->sendTextMessage(text);
    // Written now rather than when the event loop next finds the socket writable: a change goes to
    // every socket in one go, and the wait per socket would add up.
    m_socket->flush();
}

void RealtimeSession::send(const PhoenixFrame &message)
{
    sendFrame(QString::fromUtf8(message.toText(m_serializer)));
}

void RealtimeSession::reply(const PhoenixFrame &request, bool ok, const QJsonObject &response)
{
    // The request's ref and join ref go back unchanged, which is how the client matches the reply
    // to what it sent.
    send({request.topic,
          QStringLiteral("phx_reply"),
          {{QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")},
           {QStringLiteral("response"), response}},
          request.ref,
          request.joinRef});
}

void RealtimeSession::sendSystem(const QString &topic, const QString &extension, bool ok, const QString &text)
{
    send({topic,
          QStringLiteral("system"),
          {{QStringLiteral("extension"), extension},
           {QStringLiteral("status"), ok ? QStringLiteral("ok") : QStringLiteral("error")},
           {QStringLiteral("message"), text},
           {QStringLiteral("channel"), topic.mid(topicPrefix.size())}},
          {},
          {}});
}

void RealtimeSession::handleText(const QString &text)
{
    const std::optional<PhoenixFrame> message = PhoenixFrame::fromText(text.toUtf8(), m_serializer);
    if (!message)
        return;
    // Heartbeats belong to the connection and not to a channel, so they are answered before any
    // lookup of joined topics.
    if (message->topic == phoenixTopic) {
        if (message->event == QLatin1String("heartbeat"))
            reply(*message, true, {});
        return;
    }
    // Joins are tested before the channel lookup because their topic is usually not in m_channels
    // yet. Past that lookup, leave() and updateToken() can count on the channel being there.
    if (message->event == QLatin1String("phx_join")) {
        join(*message);
    } else if (!m_channels.contains(message->topic)) {
        // Without a ref the client could not match a reply, so the message is dropped silently.
        if (!message->ref.isEmpty())
            reply(*message, false, {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
    } else if (message->event == QLatin1String("phx_leave")) {
        leave(*message);
    } else if (message->event == QLatin1String("access_token")) {
        updateToken(*message);
    }
}

void RealtimeSession::join(const PhoenixFrame &message)
{
    if (!message.topic.startsWith(topicPrefix)) {
        reply(message, false, {{QStringLiteral("reason"), QStringLiteral("unmatched topic")}});
        return;
    }
    // A join without its own token listens as the key the socket was opened with.
    RealtimeIdentity identity = m_keyIdentity;
    const QJsonValue token = message.payload.value(QStringLiteral("access_token"));
    if (token.isString() && !token.toString().isEmpty()) {
        QString reason;
        std::optional<RealtimeIdentity> verified =
            RealtimeIdentity::verify(m_codec, token.toString().toUtf8(), &reason);
        // A refused join returns before dropChannel(), so a channel already open on the topic
        // stays as it was.
        if (!verified) {
            reply(message, false, {{QStringLiteral("reason"), reason}});
            return;
        }
        identity = std::move(*verified);
    }
    // Joining a topic again replaces what it listened to.
    dropChannel(message.topic);
    // handleDescribed() compares this ref with that of the join being answered, to tell whether a
    // newer join has replaced it.
    m_latestJoinRef.insert(message.topic, message.ref);

    PendingJoin pending{message, identity, {}};
    QJsonArray toDescribe;
    const QJsonArray requested = message.payload.value(QStringLiteral("config"))
                                     .toObject()
                                     .value(QStringLiteral("postgres_changes"))
                                     .toArray();
    for (const QJsonValue &value : requested) {
        Entry entry;
        // A value that is not an object becomes an empty one, and so ends up as an entry with an
        // unknown event instead of stopping the join.
        entry.echo = value.toObject();
        entry.event = entry.echo.value(QStringLiteral("event")).toString();
        entry.schema = entry.echo.value(QStringLiteral("schema")).toString(QStringLiteral("public"));
        entry.table = entry.echo.value(QStringLiteral("table")).toString();
        entry.filter = entry.echo.value(QStringLiteral("filter")).toString();
        QString filterColumn;
        if (normalizedEvent(entry.event).isEmpty()) {
            entry.error = QStringLiteral("unknown event \"%1\"").arg(entry.event);
        } else if (entry.table.isEmpty()) {
            entry.error = QStringLiteral("a table is required");
        } else if (!entry.filter.isEmpty()) {
            const std::optional<PostgresChangeFilter> filter = PostgresChangeFilter::parse(entry.filter);
            if (filter)
                filterColumn = filter->column;
            else
                entry.error = QStringLiteral("the filter \"%1\" cannot be read").arg(entry.filter);
        }
        // Entries already in error are sent as well, because finishJoin() pairs entries and
        // results by index.
        toDescribe.append(QJsonObject{{QStringLiteral("schema"), entry.schema},
                                      {QStringLiteral("table"), entry.table},
                                      {QStringLiteral("filter_column"), filterColumn}});
        pending.entries.append(entry);
    }
    if (pending.entries.isEmpty()) {
        // With nothing to describe, the join is finished at once and the channel opens without
        // subscriptions.
        finishJoin(std::move(pending), {});
        return;
    }
    // The join is stored only after the request id is returned, so the answer must arrive later
    // through the event loop and never from inside the call.
    m_pendingJoins.insert(m_describe(m_id, toDescribe), std::move(pending));
}

void RealtimeSession::handleDescribed(quint64 requestId, const QJsonArray &results)
{
    auto it = m_pendingJoins.find(requestId);
    if (it == m_pendingJoins.end())
        return;
    PendingJoin pending = std::move(it.value());
    m_pendingJoins.erase(it);
    // If joins with refs "1" and "5" follow each other on one topic, the answer for "1" finds "5"
    // here and is discarded.
    if (m_latestJoinRef.value(pending.request.topic) != pending.request.ref)
        return; // a later join of the same topic won
    finishJoin(std::move(pending), results);
}

void RealtimeSession::finishJoin(PendingJoin pending, const QJsonArray &described)
{
    const QString topic = pending.request.topic;
    QJsonArray echoed;
    QStringList errors;
    for (qsizetype i = 0; i < pending.entries.size(); ++i) {
        const Entry &entry = pending.entries.at(i);
        const QJsonObject resolved = described.at(i).toObject();
        // The id is built from the event as the client spelled it, while the subscription below
        // gets the normalized form.
        const qint64 wireId = wireIdOf(entry.event, entry.schema, entry.table, entry.filter);
        QJsonObject echo = entry.echo;
        echo.insert(QStringLiteral("id"), wireId);
        echoed.append(echo);

        const QString error =
            entry.error.isEmpty() ? resolved.value(QStringLiteral("error")).toString() : entry.error;
        // A failed entry is skipped but still echoed with its id, and the others are registered.
        // The join reply is ok either way; the system message after it carries the errors.
        if (!error.isEmpty()) {
            errors << error;
            continue;
        }
        Subscription subscription;
        subscription.sessionId = m_id;
        subscription.topic = topic;
        subscription.wireId = wireId;
        subscription.event = normalizedEvent(entry.event);
        // Going through a variant turns a number as well as a string into text; toString() on a
        // JSON number would give an empty string.
        subscription.relationOid = resolved.value(QStringLiteral("relation")).toVariant().toString();
        subscription.schema = entry.schema;
        subscription.table = entry.table;
        // This parse repeats one that succeeded in join(), since an entry with an unreadable
        // filter was skipped above.
        if (!entry.filter.isEmpty())
            subscription.filter = PostgresChangeFilter::parse(entry.filter);
        subscription.role = pending.identity.role;
        subscription.claims = pending.identity.claims;
        subscription.serializer = m_serializer;
        m_registry.add(std::move(subscription));
    }
    // The array framing names the join in join_ref; the object framing only has the join's ref.
    const QString joinRef = pending.request.joinRef.isEmpty() ? pending.request.ref : pending.request.joinRef;
    // The channel must be stored before watchExpiry(), which looks it up by topic and sets its
    // timer.
    m_channels.insert(topic, Channel{joinRef, pending.identity, nullptr});
    watchExpiry(topic);

    reply(pending.request, true, {{QStringLiteral("postgres_changes"), echoed}});
    if (pending.entries.isEmpty())
        return;
    if (errors.isEmpty())
        sendSystem(topic, QStringLiteral("postgres_changes"), true,
                   QStringLiteral("Subscribed to PostgreSQL"));
    else
        sendSystem(
            topic, QStringLiteral("postgres_changes"), false,
            QStringLiteral("Unable to subscribe to changes with given parameters. Please check Realtime "
                           "is enabled for the given connect parameters: ") +
                errors.join(QStringLiteral("; ")));
}

void RealtimeSession::leave(const PhoenixFrame &message)
{
    // Read first, because dropChannel() removes the channel that holds it.
    const QString joinRef = m_channels.value(message.topic).joinRef;
    dropChannel(message.topic);
    reply(message, true, {});
    send({message.topic, QStringLiteral("phx_close"), {}, joinRef, joinRef});
}

void RealtimeSession::updateToken(const PhoenixFrame &message)
{
    Channel &channel = m_channels[message.topic];
    const QByteArray token = message.payload.value(QStringLiteral("access_token")).toString().toUtf8();
    // A client may repeat its current token; skipping it spares a verification and leaves the
    // running timer alone.
    if (token.isEmpty() || token == channel.identity.token)
        return;
    QString reason;
    std::optional<RealtimeIdentity> identity = RealtimeIdentity::verify(m_codec, token, &reason);
    if (!identity) {
        // This removes the entry that the channel reference points to, so the reference must not
        // be used afterwards.
        closeChannel(message.topic, reason);
        return;
    }
    channel.identity = std::move(*identity);
    // The registered subscriptions hold their own copy of role and claims, so changing the channel
    // alone would not reach them.
    m_registry.updateIdentity(m_id, message.topic, channel.identity.role, channel.identity.claims);
    watchExpiry(message.topic);
}

void RealtimeSession::watchExpiry(const QString &topic)
{
    Channel &channel = m_channels[topic];
    // The timer of the previous token has to go, or it would close a channel that has since been
    // given a newer one.
    if (channel.expiry)
        channel.expiry->deleteLater();
    channel.expiry = nullptr;
    if (!channel.identity.expiresAt)
        return;
    // The expiry is in seconds and the clock in milliseconds: a token with 60 seconds left gives
    // 60000. The int limit below is about 24.8 days.
    const qint64 remainingMs = *channel.identity.expiresAt * 1000 - QDateTime::currentMSecsSinceEpoch();
    if (remainingMs > std::numeric_limits<int>::max())
        return; // the project keys run for years; a timer cannot wait that long
    channel.expiry = new QTimer(this);
    channel.expiry->setSingleShot(true);
    // A token already past its expiry gives a negative rest, which is raised to 0 so that the
    // timer fires on the next pass of the event loop.
    channel.expiry->setInterval(std::chrono::milliseconds(qMax<qint64>(remainingMs, 0)));
    connect(channel.expiry, &QTimer::timeout, this,
            [this, topic] { closeChannel(topic, QStringLiteral("Token has expired")); });
    channel.expiry->start();
}

void RealtimeSession::closeChannel(const QString &topic, const QString &reason)
{
    if (!m_channels.contains(topic))
        return;
    const QString joinRef = m_channels.value(topic).joinRef;
    // The reason goes out before phx_close, while the client still regards the channel as open.
    sendSystem(topic, QStringLiteral("system"), false, reason);
    dropChannel(topic);
    send({topic, QStringLiteral("phx_close"), {}, joinRef, joinRef});
}

void RealtimeSession::dropChannel(const QString &topic)
{
    // Also fine for a topic that is not joined, as in a first join: nothing is removed and take()
    // returns a channel without a timer.
    m_registry.removeChannel(m_id, topic);
    const Channel channel = m_channels.take(topic);
    // The expiry timer may be the one running this; let it finish before it goes.
    if (channel.expiry)
        channel.expiry->deleteLater();
}

} // namespace hl::localbackend

#include "moc_realtime_session.cpp"
