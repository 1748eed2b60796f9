/*
 * Turns notifications of logged changes into finished frames for the sessions subscribed to them.
 * start() opens the link and wires its signals; a notification then passes from deliverQueued() to
 * deliver(), which takes the candidates from audiencesFor(), lets the database decide in match()
 * and emits framesReady(). describe() and prune() run statements on the same connection, so they
 * drain the queue too and then call checkHealth(), in that order, because checkHealth() may
 * destroy the connection. These methods use m_link unchecked, so they need a successful start()
 * before them and no stop() since.
 */
#include "realtime/change_feed.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "db/database_error.h"
#include "db/pg_connection.h"
#include "realtime/change_audiences.h"
#include "realtime/feed_connection.h"
#include "realtime/phoenix_frame.h"
#include "realtime/subscription_registry.h"

#include <QHash>
#include <QJsonDocument>

#include <chrono>
#include <exception>

namespace hl::localbackend {

using namespace std::chrono_literals;

namespace {

constexpr auto pruneEvery = 60s;
// Bound as text and cast with $1::interval, so it must stay an interval PostgreSQL can read.
const QByteArray keepChangesFor = QByteArrayLiteral("10 minutes");

// The change as every receiver of one group sees it; INSERT has no old row, DELETE no new one.
QByteArray changeData(const QJsonObject &change, const QJsonObject &group)
{
    QJsonObject data{{QStringLiteral("schema"), group.value(QStringLiteral("schema"))},
                     {QStringLiteral("table"), group.value(QStringLiteral("table"))},
                     {QStringLiteral("commit_timestamp"), change.value(QStringLiteral("commit_timestamp"))},
                     {QStringLiteral("type"), change.value(QStringLiteral("type"))},
                     {QStringLiteral("columns"), group.value(QStringLiteral("columns"))},
                     {QStringLiteral("errors"), change.value(QStringLiteral("errors"))}};
    // A null record is left out of the object instead of being sent as null. A group without the
    // key ends up the same, since inserting an undefined value adds nothing.
    if (!group.value(QStringLiteral("record")).isNull())
        data.insert(QStringLiteral("record"), group.value(QStringLiteral("record")));
    if (!group.value(QStringLiteral("old_record")).isNull())
        data.insert(QStringLiteral("old_record"), group.value(QStringLiteral("old_record")));
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}

} // namespace

// Opens nothing yet: the link and the timer are created in start(), so that they belong to the
// feed's thread. The registry is kept by reference and must outlive the feed.
ChangeFeed::ChangeFeed(QByteArray connectionInfo, const SubscriptionRegistry &registry)
    : m_connectionInfo(std::move(connectionInfo)), m_registry(registry)
{
}

// Defined here because destroying the unique_ptr members needs the full types, which the header
// only forward-declares.
ChangeFeed::~ChangeFeed() = default;

void ChangeFeed::start()
{
    m_link = std::make_unique<FeedConnection>(m_connectionInfo,
                                              [this](PgConnection &connection) { prepare(connection); });
    try {
        // A failure here is final for this start(): reopening begins only from a connection that
        // was once open. The link is reset and no timer is made.
        m_link->open();
    } catch (const std::exception &error) {
        m_link.reset();
        Q_EMIT failed(QString::fromUtf8(error.what()));
        return;
    }
    prune();
    connect(m_link.get(), &FeedConnection::readable, this, &ChangeFeed::readNotifications);
    connect(m_link.get(), &FeedConnection::lost, this, &ChangeFeed::lost);
    connect(m_link.get(), &FeedConnection::restored, this, &ChangeFeed::restored);
    m_pruneTimer = std::make_unique<QTimer>();
    m_pruneTimer->setInterval(pruneEvery);
    connect(m_pruneTimer.get(), &QTimer::timeout, this, &ChangeFeed::prune);
    m_pruneTimer->start();
    Q_EMIT started();
}

void ChangeFeed::prepare(PgConnection &connection)
{
    // Runs again on every reopened connection, so it must bear repeating. LISTEN belongs to the
    // database session, so a new connection hears nothing until it is issued again. If either
    // statement throws, open() does not adopt the connection.
    connection.exec("select realtime.install_triggers()");
    connection.exec("listen realtime_changes");
}

void ChangeFeed::stop()
{
    // The timer and the link's socket notifier have to be torn down in the thread that runs them,
    // which is why this is not left to the destructor.
    m_pruneTimer.reset();
    m_link.reset();
}

void ChangeFeed::describe(quint64 requestId, const QJsonArray &entries)
{
    QJsonArray results;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString filterColumn = entry.value(QStringLiteral("filter_column")).toString();
        // Caught per entry, so one that fails yields an error object in its own place; results
        // keep the order and number of the entries.
        try {
            PgConnection *connection = m_link->get();
            if (!connection)
                throw AppException(QStringLiteral("the change feed is not connected"));
            // An empty filter column is passed as SQL NULL, meaning the entry has no filter.
            const PgResult result =
                connection->exec("select realtime.describe_subscription($1, $2, $3)",
                                 {entry.value(QStringLiteral("schema")).toString(),
                                  entry.value(QStringLiteral("table")).toString(),
                                  filterColumn.isEmpty() ? QVariant() : QVariant(filterColumn)});
            results.append(QJsonDocument::fromJson(result.bytes(0, 0)).object());
        } catch (const std::exception &error) {
            results.append(QJsonObject{{QStringLiteral("error"), QString::fromUtf8(error.what())}});
        }
    }
    // Changes that committed meanwhile are sent before the answer, in the order they came.
    deliverQueued();
    Q_EMIT described(requestId, results);
    m_link->checkHealth();
}

void ChangeFeed::readNotifications()
{
    deliverQueued();
    m_link->checkHealth();
}

void ChangeFeed::deliverQueued()
{
    // One handle serves the whole drain: the link drops its connection in readInput() and
    // checkHealth(), and delivering calls neither.
    PGconn *connection = m_link->get() ? m_link->get()->handle() : nullptr;
    if (!connection)
        return;
    // Statements run while delivering may pull further notifications into libpq's queue, which the
    // socket notifier would not report again; so the queue is drained until it stays empty.
    while (PGnotify *notify = PQnotifies(connection)) {
        // The text lives inside the block that PQfreemem() releases, so it is copied first.
        const QByteArray payload(notify->extra);
        PQfreemem(notify);
        deliver(QJsonDocument::fromJson(payload).object());
    }
}

void ChangeFeed::deliver(const QJsonObject &notice)
{
    // The reference points into the cache, which changes only in audiencesFor(); it therefore
    // holds until the next change is delivered.
    const ChangeAudiences &audiences = audiencesFor(notice.value(QStringLiteral("schema")).toString(),
                                                    notice.value(QStringLiteral("table")).toString(),
                                                    notice.value(QStringLiteral("type")).toString());
    if (audiences.isEmpty())
        return;
    const qint64 changeId = notice.value(QStringLiteral("id")).toInteger();

    QJsonObject change;
    try {
        // A change that cannot be matched is logged and skipped, and the drain goes on with the
        // next one.
        change = match(changeId, audiences);
    } catch (const std::exception &error) {
        printWarning(QStringLiteral("realtime: change %1 could not be matched: %2")
                         .arg(changeId)
                         .arg(QString::fromUtf8(error.what())));
        return;
    }

    QList<OutgoingFrame> frames;
    for (const QJsonValue &groupValue : change.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject group = groupValue.toObject();
        // Serialised once per group and then spliced as text into the frame of each channel.
        const QByteArray data = changeData(change, group);
        // One frame per channel, naming every entry of that channel the change matched.
        QHash<QPair<quint64, QString>, QList<qint64>> channels;
        // Keyed by session alone, so all channels of a session are written with the same
        // serializer version.
        QHash<quint64, SerializerVersion> serializers;
        // Each number is an index into the entry arrays that match() sent, which members() turns
        // back into subscriptions.
        for (const QJsonValue &audience : group.value(QStringLiteral("audiences")).toArray()) {
            for (const Subscription *subscription : audiences.members(audience.toInteger())) {
                QList<qint64> &ids = channels[{subscription->sessionId, subscription->topic}];
                // Subscriptions sharing a wire id on one channel name it once. With wire ids 3, 5
                // and 3 the payload starts {"ids":[3,5],"data":
                if (!ids.contains(subscription->wireId))
                    ids.append(subscription->wireId);
                serializers.insert(subscription->sessionId, subscription->serializer);
            }
        }
        frames.reserve(frames.size() + channels.size());
        // Hash order, so nothing is promised about the order of channels within a group. A channel
        // whose entries fall into two groups gets a frame from each.
        for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
            QByteArray ids;
            for (qint64 id : it.value())
                ids += (ids.isEmpty() ? "" : ",") + QByteArray::number(id);
            const QByteArray payload = "{\"ids\":[" + ids + "],\"data\":" + data + '}';
            // Made text here, so that the event loop, which sends to every socket in turn, only sends.
            frames.append({it.key().first, QString::fromUtf8(PhoenixFrame::pushText(
                                               serializers.value(it.key().first), it.key().second,
                                               QStringLiteral("postgres_changes"), payload))});
        }
    }
    if (!frames.isEmpty())
        Q_EMIT framesReady(frames);
}

const ChangeAudiences &ChangeFeed::audiencesFor(const QString &schema, const QString &table,
                                                const QString &type)
{
    // Any change to the registry outdates the whole cache, not just the tables it touched.
    if (m_registry.generation() != m_audiencesGeneration)
        m_audiences.clear();
    const QString key = schema + QLatin1Char('.') + table + QLatin1Char(' ') + type;
    auto found = m_audiences.find(key);
    if (found == m_audiences.end()) {
        quint64 generation = 0;
        // The registry may have moved on since the check above, so the generation returned with
        // the list decides. If the cache is at 4 and the list comes from 5, the entries of 4 are
        // dropped and the cache becomes 5.
        std::vector<Subscription> candidates = m_registry.candidates(schema, table, type, &generation);
        if (generation != m_audiencesGeneration) {
            m_audiences.clear();
            m_audiencesGeneration = generation;
        }
        // Empty lists are cached too, so a table without listeners costs one registry lookup per
        // generation.
        found = m_audiences.emplace(key, std::make_unique<ChangeAudiences>(std::move(candidates))).first;
    }
    return *found->second;
}

QJsonObject ChangeFeed::match(qint64 changeId, const ChangeAudiences &audiences)
{
    static const QByteArray statement =
        "select realtime.match_change($1, $2::text[], $3::text[], $4::text[], "
        "$5::oid[], $6::int[], $7::text[], $8::text[], $9::text[], $10)";
    // The order must follow $1 to $10. The last one, false at first, switches to checking
    // subscribers one by one.
    SqlParams params{changeId,
                     audiences.roles(),
                     audiences.subs(),
                     audiences.claims(),
                     audiences.relations(),
                     audiences.identities(),
                     audiences.filterColumns(),
                     audiences.filterOps(),
                     audiences.filterOperands(),
                     false};
    QByteArray result;
    try {
        result = m_link->get()->exec(statement, params).bytes(0, 0);
    } catch (const DatabaseError &) {
        // One subscriber's policy failed; checked one by one, only that one misses out.
        params.back() = true;
        // If this throws as well, as on a broken connection, the error reaches deliver(), which
        // skips the change.
        result = m_link->get()->exec(statement, params).bytes(0, 0);
    }
    return QJsonDocument::fromJson(result).object();
}

void ChangeFeed::prune()
{
    PgConnection *connection = m_link->get();
    if (!connection)
        return; // pruned again once it is back
    // A failure is only logged; the next tick of the timer tries again.
    try {
        connection->exec("select realtime.prune_changes($1::interval)", {keepChangesFor});
    } catch (const std::exception &error) {
        printWarning(QStringLiteral("realtime: old changes could not be pruned: %1")
                         .arg(QString::fromUtf8(error.what())));
    }
    deliverQueued();
    m_link->checkHealth();
}

} // namespace hl::localbackend

#include "moc_change_feed.cpp"
