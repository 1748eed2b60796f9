/*
 * Checks, through HTTP requests, direct SQL and a live realtime connection, that the database
 * keeps a conversation room to its two participants. The tests seed rows by SQL, act with a token
 * minted for one member, and then compare both the reply and what the tables hold afterwards. Both
 * sides matter because a refused write can show up as an error status or as a successful reply
 * listing no rows. The listening helper has to be subscribed before the inserts it is meant to
 * hear, or its silence would prove nothing.
 */
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "support/backend/local_backend.h"
#include "support/messages/conversation_members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;
using hl::test::LocalBackend;
using hl::test::Member;

namespace {

// Upper limit in milliseconds for the polled realtime checks. Polling stops as soon as the
// condition holds, so the length costs time only when a check fails.
constexpr int roomWaitMs = 20000;

// Everything one user's realtime connection hears of the two conversation tables, unfiltered: what
// reaches it is what the read rules let through.
struct Eavesdropper
{
    // The token is set before the channel subscribes, so that the read rules are applied for
    // `userId`. The callbacks capture `this`, so the object must stay at one address while the
    // client can still deliver.
    explicit Eavesdropper(const QString &userId)
        : client(LocalBackend::instance().url(), LocalBackend::instance().anonKey())
    {
        client.setAccessToken(LocalBackend::instance().mintToken(userId));
        auto *channel = client.channel(QStringLiteral("conversations"));
        // One handler serves both tables, so `heard` holds their changes in a single list, in the
        // order they arrived.
        for (const QString &table : {QStringLiteral("messages"), QStringLiteral("chat_rooms")})
            channel->onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"), table,
                                       std::nullopt,
                                       [this](const PostgresChangePayload &change) { heard << change; });
        // Latches: once Subscribed has been reported, a later status does not set the flag back to
        // false.
        channel->subscribe([this](RealtimeSubscribeStatus status, const QString &) {
            subscribed = subscribed || status == RealtimeSubscribeStatus::Subscribed;
        });
    }

    // Reduces the changes heard to the rooms they belong to. A message row names its room in
    // `chat_room_id`, while a `chat_rooms` row is the room itself and gives its `id`. A message in
    // room R followed by an update of R gives just {R}. A new record without the key adds an empty
    // string, so it still shows in a comparison.
    QStringList heardRooms() const
    {
        QStringList rooms;
        for (const PostgresChangePayload &change : heard) {
            const QJsonObject row = change.newRecord;
            rooms << (change.table == QLatin1String("messages") ? row.value(QStringLiteral("chat_room_id"))
                                                                : row.value(QStringLiteral("id")))
                         .toString();
        }
        rooms.removeDuplicates();
        return rooms;
    }

    // A row with no string under `content` reads as an empty string, so changes of that kind
    // cannot match a non-empty text.
    bool heardContent(const QString &content) const
    {
        return std::any_of(heard.begin(), heard.end(), [&](const PostgresChangePayload &change) {
            return change.newRecord.value(QStringLiteral("content")).toString() == content;
        });
    }

    RealtimeClient client;
    QList<PostgresChangePayload> heard;
    bool subscribed = false;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// `return=representation` makes the REST interface answer a write with the rows it touched. A
// PATCH or DELETE whose rows were all filtered out by the read and write rules then answers `[]`,
// which the tests can tell from a write that went through.
const LocalBackend::Headers wantRows{{"Prefer", "return=representation"},
                                     {"Content-Type", "application/json"}};

} // namespace

class RoomSecurityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The queries below that count
    // or join whole tables without a `where` depend on starting empty.
    void init() { LocalBackend::instance().reset(); }

    // Carol is in neither the room nor its messages, through any door: reading, writing, marking,
    // deleting, or listening.
    void outsiderCannotReadOrWriteTheRoom()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        Member carol(QStringLiteral("carol"));
        Member dave(QStringLiteral("dave"));
        const QString room = openRoom(alice, bob);
        // Gives carol something she may see. Without it, empty replies and a silent connection
        // could also come from a token or subscription that does not work at all.
        const QString carolsRoom = openRoom(carol, dave);
        auto &backend = LocalBackend::instance();
        const QString message = backend.sqlValue(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, "
                           "'secret') returning id"),
            {room, alice.id});
        const QString carolToken = backend.mintToken(carol.id);
        Eavesdropper listens(carol.id);
        // The live check at the end relies on carol already listening; if she joined late, missing
        // alice's message would say nothing about the rules.
        QTRY_VERIFY_WITH_TIMEOUT(listens.subscribed, roomWaitMs);

        // Rows the caller may not read are left out rather than refused, so the reply is an empty
        // array and not an error.
        QCOMPARE(
            backend.request("GET", "/rest/v1/messages?select=*&chat_room_id=eq." + room, {}, carolToken).body,
            QByteArray("[]"));
        // One, not zero: with no filter in the query carol gets her own room and not the other,
        // which also shows that her token does read.
        QCOMPARE(
            backend.request("GET", "/rest/v1/chat_rooms?select=id", {}, carolToken).json().array().size(), 1);
        const auto posted =
            backend.request("POST", QStringLiteral("/rest/v1/messages"),
                            json({{"chat_room_id", room}, {"sender_id", carol.id}, {"content", "let me in"}}),
                            carolToken, wantRows);
        // An insert has no existing row to be filtered out, so breaking the rule is an error
        // status here, unlike the PATCH and DELETE below, which simply match nothing.
        QCOMPARE(posted.status, 403);
        const auto marked = backend.request("POST", QStringLiteral("/rest/v1/rpc/mark_room_read"),
                                            json({{"room_id", room}}), carolToken, wantRows);
        QVERIFY2(marked.status >= 400, marked.body.constData());
        const auto patched = backend.request(
            "PATCH", "/rest/v1/chat_rooms?id=eq." + room,
            json({{"last_read_at", QJsonObject{{carol.id, "2030-01-01T00:00:00Z"}}}}), carolToken, wantRows);
        QCOMPARE(patched.body, QByteArray("[]"));
        const auto deleted =
            backend.request("DELETE", "/rest/v1/messages?id=eq." + message, {}, carolToken, wantRows);
        QCOMPARE(deleted.body, QByteArray("[]"));
        // Exactly the seeded message is left: 2 would mean that carol's post got in, 0 that her
        // delete went through.
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.messages")),
                 QStringLiteral("1"));
        // A mark under carol's id would mean that the function call or the PATCH had written to
        // the room despite its reply.
        QVERIFY(hl::test::readMark(room, carol.id).isNull());

        // Live: alice's message is written first, then one in carol's own room; changes arrive in commit
        // order, so once carol hears her own, alice's would have come before it.
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, "
                           "'again secret')"),
            {room, alice.id});
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, "
                           "'hi carol')"),
            {carolsRoom, dave.id});
        QTRY_VERIFY_WITH_TIMEOUT(listens.heardContent(QStringLiteral("hi carol")), roomWaitMs);
        // The whole list is compared, so a single change from alice's room, in either table, would
        // add a second entry and fail.
        QCOMPARE(listens.heardRooms(), QStringList{carolsRoom});
    }

    // A participant writes only as themselves and moves only their own read mark.
    void participantCannotForgeTheOther_data()
    {
        // The ids exist only once the test has opened its room, so the rows carry placeholders
        // such as `%room`, which the test body fills in.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addRow("message as alice")
            << QByteArray("POST") << "/rest/v1/messages"
            << R"({"chat_room_id": "%room", "sender_id": "%alice", "content": "forged"})";
        // Bundles a change of bob's own mark with one of alice's. Both marks sit in one column, so
        // the write has to be refused as a whole; letting bob's half through would also change the
        // snapshot the test compares.
        QTest::addRow("alice's read mark") << QByteArray("PATCH") << "/rest/v1/chat_rooms?id=eq.%room"
                                           << R"({"last_read_at": {"%alice": "2000-01-01T00:00:00Z",
                                                                   "%bob": "2030-01-01T00:00:00Z"}})";
        // An empty object would erase both marks, alice's among them, without naming her.
        QTest::addRow("read marks dropped") << QByteArray("PATCH") << "/rest/v1/chat_rooms?id=eq.%room"
                                            << R"({"last_read_at": {}})";
        QTest::addRow("last message time") << QByteArray("PATCH") << "/rest/v1/chat_rooms?id=eq.%room"
                                           << R"({"last_message_time": "2000-01-01T00:00:00Z"})";
        QTest::addRow("alice's message deleted")
            << QByteArray("DELETE") << "/rest/v1/messages?id=eq.%message" << QString();
    }

    // Runs once for each data row, with bob as the caller: a real participant, so being in the
    // room is not what stops the write. It passes if the reply shows a refusal and neither the
    // messages nor the room row has changed.
    void participantCannotForgeTheOther()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        auto &backend = LocalBackend::instance();
        const QString message = backend.sqlValue(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content) values ($1, $2, "
                           "'mine') returning id"),
            {room, alice.id});
        // Takes both columns as one string to compare after the request. The reset leaves this
        // room as the only one, so no `where` is needed, and `concat_ws` skips nulls instead of
        // turning the whole result null.
        const QString before = backend.sqlValue(
            QStringLiteral("select concat_ws('|', last_message_time, last_read_at) from public.chat_rooms"));
        // Takes its text by value because `replace` edits in place. For example `id=eq.%message`
        // becomes `id=eq.` followed by the seeded message's id.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%room"), room)
                .replace(QStringLiteral("%alice"), alice.id)
                .replace(QStringLiteral("%bob"), bob.id)
                .replace(QStringLiteral("%message"), message);
        };

        const auto reply =
            backend.request(method, fill(path), fill(body).toUtf8(), backend.mintToken(bob.id), wantRows);

        // Accepts both forms of refusal: an error status, or a success that touched no rows.
        QVERIFY2(reply.status >= 400 || reply.body == "[]", reply.body.constData());
        // Joins the messages into one string, so a forged row would append a second entry after a
        // comma, and a deleted one would leave nothing to match.
        QCOMPARE(backend.sqlValue(QStringLiteral("select string_agg(sender_id || ':' || content, ',') from "
                                                 "public.messages")),
                 alice.id + QStringLiteral(":mine"));
        QCOMPARE(backend.sqlValue(QStringLiteral(
                     "select concat_ws('|', last_message_time, last_read_at) from public.chat_rooms")),
                 before);
    }

    // The way the app marks a room read touches the caller's mark alone, and never moves it back.
    void markingReadMovesOnlyTheCallersMark()
    {
        Member alice(QStringLiteral("alice"));
        Member bob(QStringLiteral("bob"));
        const QString room = openRoom(alice, bob);
        auto &backend = LocalBackend::instance();
        // Dated a second ahead, so the message is newer than a mark taken from the clock while the
        // room was being opened.
        backend.sql(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'hi', now() + interval '1 second')"),
            {room, alice.id});
        // Read after the insert, so this is the value alice's mark must keep and the one bob's
        // must reach.
        const QString aliceMark = hl::test::readMark(room, alice.id);
        const QString token = backend.mintToken(bob.id);

        const auto marked = backend.request("POST", QStringLiteral("/rest/v1/rpc/mark_room_read"),
                                            json({{"room_id", room}}), token);
        QVERIFY2(marked.status < 300, marked.body.constData());
        QCOMPARE(hl::test::readMark(room, alice.id), aliceMark);
        // Equality, not just a later time: bob's mark has to land on the same instant as alice's,
        // not on the moment of his call.
        QCOMPARE(hl::test::readMark(room, bob.id), aliceMark);

        // A message of another room, or an older one, moves nothing back.
        const QString older = backend.sqlValue(
            QStringLiteral("insert into public.messages (chat_room_id, sender_id, content, created_at) "
                           "values ($1, $2, 'older', now() - interval '1 day') returning id"),
            {room, alice.id});
        // Names the day-old message explicitly. The id comes back from SQL as text and is sent as
        // a JSON number. The reply is not examined, as the unchanged mark below is what decides.
        backend.request("POST", QStringLiteral("/rest/v1/rpc/mark_room_read"),
                        json({{"room_id", room}, {"message_id", older.toLongLong()}}), token);
        QCOMPARE(hl::test::readMark(room, bob.id), aliceMark);
    }
};

HL_REGISTER_TEST(RoomSecurityTest);
#include "tst_room_security.moc"
