/*
 * Drives the realtime client against the scripted server and checks both ends: the frames the
 * server recorded and the statuses the channel reported. A test sets the server's switches and the
 * client's delays, registers bindings, subscribes, then polls until the expected status or frame
 * shows up. Polling runs the event loop in which client and server both live, so no frame is read
 * between waits. Checks after a wait rest on the server recording a frame before answering it:
 * once Subscribed is seen, the join is in the record.
 */
#include "backend/auth/auth_client.h"
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "base/secrets/memory_secret_store.h"
#include "fake_phoenix_server.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <chrono>

using namespace std::chrono_literals;
using hl::PostgresChangeFilter;
using hl::backend::PhoenixMessage;
using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;

namespace {

const QString anonKey = QStringLiteral("anon-key");
// An upper limit for the polling macros, which return as soon as their condition holds.
constexpr int waitMs = 10000;

// Collects what a channel reports, in order; statuses and errors grow together, so an index in one
// belongs to the same report in the other. The callback holds a pointer to this very log, so a
// copy of the log would not be filled.
struct StatusLog
{
    QList<RealtimeSubscribeStatus> statuses;
    QStringList errors;

    RealtimeChannel::StatusCallback callback()
    {
        return [this](RealtimeSubscribeStatus status, const QString &error) {
            statuses << status;
            errors << error;
        };
    }
    bool has(RealtimeSubscribeStatus status) const { return statuses.contains(status); }
    int count(RealtimeSubscribeStatus status) const { return int(statuses.count(status)); }
};

// Builds a change as the server would push it. The topic has to be the full one with the realtime:
// prefix, and ids names the bindings the change is for. The column list is empty, so the record
// brings no types to convert its cells by.
PhoenixMessage changeFrame(const QString &topic, const QJsonArray &ids, const QString &type)
{
    const QJsonObject data{{QStringLiteral("schema"), QStringLiteral("public")},
                           {QStringLiteral("table"), QStringLiteral("notes")},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("commit_timestamp"), QStringLiteral("2025-05-01T10:00:00.000Z")},
                           {QStringLiteral("columns"), QJsonArray()},
                           {QStringLiteral("record"), QJsonObject{{QStringLiteral("id"), 1}}},
                           {QStringLiteral("old_record"), QJsonObject{{QStringLiteral("id"), 1}}},
                           {QStringLiteral("errors"), QJsonValue(QJsonValue::Null)}};
    // Both refs stay empty because a pushed change answers no request.
    return {topic,
            QStringLiteral("postgres_changes"),
            {{QStringLiteral("ids"), ids}, {QStringLiteral("data"), data}},
            {},
            {}};
}

} // namespace

class RealtimeClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void joinsWithBindingsAndToken()
    {
        FakePhoenixServer server;
        RealtimeClient client(server.projectUrl(), anonKey);
        // Set before the join, so the token must travel inside the join frame itself.
        client.setAccessToken(QStringLiteral("user-token"));
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("public:notes:1"));
        // The binding comes before subscribe, because the join frame lists the bindings.
        channel->onPostgresChanges(
            PostgresChangeEvent::Insert, QStringLiteral("public"), QStringLiteral("notes"),
            PostgresChangeFilter{
                QStringLiteral("folder_id"), PostgresChangeFilter::Operator::Eq, {QStringLiteral("7")}},
            {});
        channel->subscribe(log.callback());

        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);
        // The key and protocol version travel in the query of the socket URL, which the server
        // noted when it accepted the connection.
        const QUrlQuery query(server.lastRequestUrl());
        QCOMPARE(server.lastRequestUrl().path(), QStringLiteral("/realtime/v1/websocket"));
        QCOMPARE(query.queryItemValue(QStringLiteral("apikey")), anonKey);
        QCOMPARE(query.queryItemValue(QStringLiteral("vsn")), QStringLiteral("1.0.0"));

        const QList<PhoenixMessage> joins = server.received(QStringLiteral("phx_join"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins[0].topic, QStringLiteral("realtime:public:notes:1"));
        // A join names itself as the join it belongs to, so both refs are equal.
        QCOMPARE(joins[0].joinRef, joins[0].ref);
        QCOMPARE(joins[0].payload.value(QStringLiteral("access_token")).toString(),
                 QStringLiteral("user-token"));
        const QJsonArray changes = joins[0]
                                       .payload.value(QStringLiteral("config"))
                                       .toObject()
                                       .value(QStringLiteral("postgres_changes"))
                                       .toArray();
        // The structured filter, column folder_id with Eq and 7, is sent as folder_id=eq.7. The
        // whole object is compared, so a surplus key would fail too.
        const QJsonObject expected{{QStringLiteral("event"), QStringLiteral("INSERT")},
                                   {QStringLiteral("schema"), QStringLiteral("public")},
                                   {QStringLiteral("table"), QStringLiteral("notes")},
                                   {QStringLiteral("filter"), QStringLiteral("folder_id=eq.7")}};
        QCOMPARE(changes, QJsonArray{expected});
    }

    void routesChangesByIdAndEvent_data()
    {
        QTest::addColumn<QList<int>>("ids"); // binding positions the server names
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<int>>("called"); // binding positions whose callback runs

        // Bindings: 0 = INSERT, 1 = *, 2 = DELETE.
        QTest::newRow("insert for the insert binding") << QList<int>{0} << "INSERT" << QList<int>{0};
        QTest::newRow("insert for both") << QList<int>{0, 1} << "INSERT" << QList<int>{0, 1};
        // Bindings 0 and 2 are named by id, but they want INSERT and DELETE, so an UPDATE reaches
        // neither.
        QTest::newRow("id given but event differs") << QList<int>{0, 2} << "UPDATE" << QList<int>{};
        QTest::newRow("star takes any event") << QList<int>{1} << "DELETE" << QList<int>{1};
        // Position 7 becomes id 1007, which no binding was given at the join.
        QTest::newRow("unknown id") << QList<int>{7} << "INSERT" << QList<int>{};
    }

    // Each row joins with the same three bindings, sends one change naming some ids, and compares
    // which callbacks ran and in what order.
    void routesChangesByIdAndEvent()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QString, type);
        QFETCH(QList<int>, called);

        FakePhoenixServer server;
        RealtimeClient client(server.projectUrl(), anonKey);
        StatusLog log;
        QList<int> calls;
        RealtimeChannel *channel = client.channel(QStringLiteral("routes"));
        int position = 0;
        for (PostgresChangeEvent event :
             {PostgresChangeEvent::Insert, PostgresChangeEvent::All, PostgresChangeEvent::Delete}) {
            // position is copied into each callback, since the loop goes on counting; calls is
            // shared by all three.
            channel->onPostgresChanges(
                event, QStringLiteral("public"), QStringLiteral("notes"), std::nullopt,
                [&calls, position](const PostgresChangePayload &) { calls << position; });
            ++position;
        }
        channel->subscribe(log.callback());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);

        QJsonArray idArray;
        // Positions turn into the ids the server handed out in its join answer, such as 2 into
        // 1002.
        for (int id : ids)
            idArray.append(FakePhoenixServer::bindingId(id));
        server.send(changeFrame(QStringLiteral("realtime:routes"), idArray, type));
        // A second, always-delivered change marks the point where the first has been handled.
        server.send(changeFrame(QStringLiteral("realtime:routes"), {FakePhoenixServer::bindingId(1)},
                                QStringLiteral("UPDATE")));
        // For ids 0 and 1 the callbacks give 0, 1 and then 1 again from the marker. The count must
        // exceed the expected one, here 2 against 1, or the wait would end on the first change's
        // own call. The empty check keeps last() from being called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!calls.isEmpty() && calls.last() == 1 && calls.count(1) > called.count(1),
                                 waitMs);
        // Takes the marker's call off again, so 0, 1, 1 is compared as 0, 1.
        calls.removeLast();
        QCOMPARE(calls, called);
    }

    // The binding has no filter, but the answer comes back with id=eq.other. The channel must not
    // listen to something it did not ask for, so it reports an error, leaves the topic and ends
    // closed without the test unsubscribing.
    void mismatchedEchoLeavesWithError()
    {
        FakePhoenixServer server;
        server.setJoinAnswer(FakePhoenixServer::JoinAnswer::WrongFilter);
        RealtimeClient client(server.projectUrl(), anonKey);
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("mismatch"));
        channel->onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                   QStringLiteral("notes"), std::nullopt, {});
        channel->subscribe(log.callback());

        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::ChannelError), waitMs);
        // The leave reaches the server's record by way of the socket, so it is waited for and not
        // checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(server.received(QStringLiteral("phx_leave")).size(), 1, waitMs);
        QVERIFY(!log.has(RealtimeSubscribeStatus::Subscribed));
        QVERIFY(log.errors.last().contains(QStringLiteral("mismatch")));
        QCOMPARE(channel->state(), RealtimeChannel::State::Closed);
    }

    void refusedJoinIsRetried()
    {
        FakePhoenixServer server;
        server.setJoinAnswer(FakePhoenixServer::JoinAnswer::Error);
        RealtimeClient client(server.projectUrl(), anonKey);
        // A single delay of 10 ms makes the retry fall well inside the wait.
        client.setReconnectDelays({10ms});
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("refused"));
        channel->subscribe(log.callback());

        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::ChannelError), waitMs);
        // The first error is read, because more refusals may already have followed it.
        QVERIFY(log.errors.first().contains(QStringLiteral("InvalidJWTToken")));
        // The server looks at this switch for each join, so the next retry is accepted.
        server.setJoinAnswer(FakePhoenixServer::JoinAnswer::EchoWithIds);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);
        // At least two and not exactly two: several retries may be refused before the switch is
        // changed.
        QVERIFY(server.received(QStringLiteral("phx_join")).size() >= 2);
    }

    void rejoinsAfterTheConnectionIsLost()
    {
        FakePhoenixServer server;
        RealtimeClient client(server.projectUrl(), anonKey);
        client.setReconnectDelays({10ms});
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("lost"));
        channel->subscribe(log.callback());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);

        server.dropConnection();
        // The first Subscribed stays in the log, so has() would be true at once; the count must
        // reach 2.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(RealtimeSubscribeStatus::Subscribed), 2, waitMs);
        QCOMPARE(server.connectionCount(), 2);
        // The loss is reported once, between the two subscriptions, and the same callback stays in
        // use for the second.
        QCOMPARE(log.statuses, (QList<RealtimeSubscribeStatus>{RealtimeSubscribeStatus::Subscribed,
                                                               RealtimeSubscribeStatus::ChannelError,
                                                               RealtimeSubscribeStatus::Subscribed}));
        QCOMPARE(server.received(QStringLiteral("phx_join")).size(), 2);
    }

    // A server that takes sockets and closes them at once (its database is starting again) is asked
    // ever less often, not once per shortest delay.
    void socketsClosedAtOnceAreRetriedLessOften()
    {
        FakePhoenixServer server;
        server.setCloseAtOnce(true);
        RealtimeClient client(server.projectUrl(), anonKey);
        // The second connection comes 10 ms after the first is closed, and a third would come only
        // after 60 s.
        client.setReconnectDelays({10ms, 60s});
        StatusLog log;
        client.channel(QStringLiteral("waiting"))->subscribe(log.callback());

        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 2, waitMs);
        // Time in which a client that went back to the shortest delay after every opened socket
        // would connect many more times.
        QTest::qWait(300);
        QCOMPARE(server.connectionCount(), 2);
        QVERIFY(!log.has(RealtimeSubscribeStatus::Subscribed));
    }

    void unansweredHeartbeatReconnects()
    {
        FakePhoenixServer server;
        // Joins are still answered, so silence on heartbeats is the sole reason to reconnect.
        server.setAnswerHeartbeats(false);
        RealtimeClient client(server.projectUrl(), anonKey);
        client.setHeartbeatInterval(20ms);
        client.setReconnectDelays({10ms});
        client.channel(QStringLiteral("quiet"))->subscribe();

        // The silence goes on after reconnecting, so the count may have passed 2 by the time it is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(server.connectionCount() >= 2, waitMs);
        const QList<PhoenixMessage> heartbeats = server.received(QStringLiteral("heartbeat"));
        QVERIFY(!heartbeats.isEmpty());
        // Heartbeats concern the connection and not a channel, so they use the topic phoenix; the
        // ref is what an answer would be matched by.
        QCOMPARE(heartbeats[0].topic, QStringLiteral("phoenix"));
        QVERIFY(!heartbeats[0].ref.isEmpty());
    }

    void pushesEveryNewToken()
    {
        FakePhoenixServer server;
        RealtimeClient client(server.projectUrl(), anonKey);
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("tokens"));
        channel->subscribe(log.callback());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);

        // Three calls must give two frames, since repeating the token in use pushes nothing. If
        // the repeat were pushed, pushes[1] would hold fresh and not the key.
        client.setAccessToken(QStringLiteral("fresh"));
        client.setAccessToken(QStringLiteral("fresh"));
        client.setAccessToken(QString());
        QTRY_COMPARE_WITH_TIMEOUT(server.received(QStringLiteral("access_token")).size(), 2, waitMs);
        const QList<PhoenixMessage> pushes = server.received(QStringLiteral("access_token"));
        QCOMPARE(pushes[0].topic, QStringLiteral("realtime:tokens"));
        QCOMPARE(pushes[0].payload.value(QStringLiteral("access_token")).toString(), QStringLiteral("fresh"));
        // Signing out falls back to the public key.
        QCOMPARE(pushes[1].payload.value(QStringLiteral("access_token")).toString(), anonKey);
    }

    void followsTheAuthClientsToken()
    {
        FakePhoenixServer server;
        QNetworkAccessManager network;
        hl::MemorySecretStore sessions;
        hl::backend::AuthClient auth(&network, server.projectUrl(), anonKey, &sessions);
        // Given the auth client, the realtime client follows its token by signal, and the test
        // makes no setAccessToken call.
        RealtimeClient client(server.projectUrl(), anonKey, auth);
        StatusLog log;
        client.channel(QStringLiteral("auth"))->subscribe(log.callback());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);
        // Signed out: the join carries the public key.
        QCOMPARE(
            server.received(QStringLiteral("phx_join")).first().payload.value(QStringLiteral("access_token")),
            QJsonValue(anonKey));

        // Emitted by hand, so no sign-in has to be played through.
        Q_EMIT auth.accessTokenChanged(QStringLiteral("signed-in-token"));
        QTRY_COMPARE_WITH_TIMEOUT(server.received(QStringLiteral("access_token")).size(), 1, waitMs);
        QCOMPARE(server.received(QStringLiteral("access_token"))
                     .first()
                     .payload.value(QStringLiteral("access_token")),
                 QJsonValue(QStringLiteral("signed-in-token")));
    }

    void serverCloseEndsTheChannel()
    {
        FakePhoenixServer server;
        RealtimeClient client(server.projectUrl(), anonKey);
        StatusLog log;
        RealtimeChannel *channel = client.channel(QStringLiteral("closing"));
        channel->subscribe(log.callback());
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Subscribed), waitMs);
        // A close must name this ref to count for the current join.
        const QString joinRef = server.received(QStringLiteral("phx_join")).first().ref;

        // A close naming an older join is stale and changes nothing.
        server.send(
            {QStringLiteral("realtime:closing"), QStringLiteral("phx_close"), {}, QStringLiteral("999"), {}});
        // The socket keeps frames in order, so the stale close above is handled before this one.
        server.send({QStringLiteral("realtime:closing"), QStringLiteral("phx_close"), {}, joinRef, {}});
        QTRY_VERIFY_WITH_TIMEOUT(log.has(RealtimeSubscribeStatus::Closed), waitMs);
        QCOMPARE(log.count(RealtimeSubscribeStatus::Closed), 1);
        QCOMPARE(channel->state(), RealtimeChannel::State::Closed);
    }
};

HL_REGISTER_TEST(RealtimeClientTest);
#include "tst_realtime_client.moc"
