/*
 * Runs the realtime client against a real local backend and database, so that joins, row-level
 * read rules, filters and token expiry are checked with nothing scripted. A test typically creates
 * members, gives a Listener one user's token, waits for Subscribed, writes rows, and polls the
 * changes the listener has gathered. Writing before the join is answered would leave it open
 * whether the change had to arrive. To show that something does not arrive, several tests wait for
 * another change that comes later or in the same frame. LocalBackend is one shared instance, reset
 * before each test.
 */
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWebSocket>

#include <libpq-fe.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using hl::PostgresChangeFilter;
using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;
using hl::test::createMember;
using hl::test::insertMention;
using hl::test::LocalBackend;
using Op = PostgresChangeFilter::Operator;

namespace {

// The ceiling for each poll; a poll ends as soon as its condition holds.
constexpr int endToEndWaitMs = 30000;

// One user's realtime connection with one channel on mentions; every change it hears is kept.
struct Listener
{
    // The anon key opens the socket, while the minted token set here decides whose rows the joins
    // may read.
    explicit Listener(const QString &userId)
        : client(LocalBackend::instance().url(), LocalBackend::instance().anonKey())
    {
        client.setAccessToken(LocalBackend::instance().mintToken(userId));
    }

    // The channel is created on the first call, and the name counts only then. After a first call
    // with the name fence, a plain channel() gives the fence channel again, which is what lets
    // subscribe() work for either.
    RealtimeChannel &channel(const QString &name = QStringLiteral("mentions"))
    {
        if (!m_channel)
            m_channel = client.channel(name);
        return *m_channel;
    }

    // Adds a binding that stores each change on mentions, then joins. Bindings of a test's own
    // have to be added through channel() before this call, because the join lists them.
    void listen(const std::optional<PostgresChangeFilter> &filter = std::nullopt)
    {
        channel().onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                    QStringLiteral("mentions"), filter,
                                    [this](const PostgresChangePayload &change) { changes << change; });
        subscribe();
    }

    // Joins with whatever bindings the channel has so far, for tests that do not want the one
    // listen() adds. Statuses and errors grow together, one of each per report.
    void subscribe()
    {
        channel().subscribe([this](RealtimeSubscribeStatus status, const QString &error) {
            statuses << status;
            errors << error;
        });
    }

    // Looks at the whole history, so it stays true after a later error or close.
    bool subscribed() const { return statuses.contains(RealtimeSubscribeStatus::Subscribed); }

    // One text per change in order of arrival; a delete has an empty newRecord and so gives an
    // empty text.
    QStringList contents() const
    {
        QStringList texts;
        for (const PostgresChangePayload &change : changes)
            texts << change.newRecord.value(QStringLiteral("content")).toString();
        return texts;
    }

    RealtimeClient client;
    QList<PostgresChangePayload> changes;
    QList<RealtimeSubscribeStatus> statuses;
    QStringList errors;

private:
    // Handed out by client and not deleted here; null until channel() is first called.
    RealtimeChannel *m_channel = nullptr;
};

// A superuser transaction of its own holding a catalog that resolving a join reads, so that a join
// can be kept half-resolved while other writes commit.
class HeldJoinCatalog
{
public:
    // A failed connection is not reported here; statements on it fail, so take() then returns
    // false.
    HeldJoinCatalog() : m_connection(PQconnectdb(LocalBackend::instance().connectionInfo().constData())) {}
    // Closing the connection ends its open transaction, so the lock also goes away when a test
    // leaves between take() and release().
    ~HeldJoinCatalog() { PQfinish(m_connection); }
    // A copy would finish the same connection twice.
    HeldJoinCatalog(const HeldJoinCatalog &) = delete;
    HeldJoinCatalog &operator=(const HeldJoinCatalog &) = delete;

    bool take()
    {
        // The lock lasts until the transaction ends, hence the begin, and a failed begin stops the
        // second statement. Access exclusive mode conflicts even with plain reads, so a join that
        // reads this catalog has to wait.
        return run("begin") && run("lock table pg_catalog.pg_publication_rel in access exclusive mode");
    }
    // Ending the transaction is what frees the lock; there is no separate unlock.
    bool release() { return run("commit"); }
    // Whether a join's resolution is waiting for the catalog.
    bool joinWaits()
    {
        // The text of this very query contains the searched name as well, but it is running and
        // not waiting for a lock, so it is not counted.
        PGresult *result =
            PQexec(m_connection, "select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                 "and query like '%realtime.describe_subscription%'");
        // The status is tested before the value is read, and a failed query counts as no waiting
        // join.
        const bool waits = PQresultStatus(result) == PGRES_TUPLES_OK &&
                           QByteArray(PQgetvalue(result, 0, 0)) != QByteArrayLiteral("0");
        PQclear(result);
        return waits;
    }

private:
    // Succeeds for commands that return no rows. A select would end in PGRES_TUPLES_OK and be
    // reported as failed, which is why joinWaits() runs its own query.
    bool run(const char *statement)
    {
        PGresult *result = PQexec(m_connection, statement);
        // Read before PQclear, which frees the result.
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    }

    PGconn *m_connection;
};

// The complete record of a row reduced to its key; comparing against it fails if any other column
// came along.
QJsonObject idOnly(const QString &id)
{
    return {{QStringLiteral("id"), id}};
}

} // namespace

class RealtimeEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so each case can create
    // alice and bob anew.
    void init() { LocalBackend::instance().reset(); }

    // One mention is inserted, updated and deleted, with a wait after each step; the payloads are
    // checked together at the end, by their position in changes.
    void insertUpdateDeleteReachTheSubscriber()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        listener.listen();
        // The join has to be answered before the first write, or a missing change could just mean
        // a late join.
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        // Written through the API as the sender, so the change log is written under a user's role. A
        // mention answers a real comment of its receiver, and the database words it.
        const QString noteId = backend.sqlValue(
            QStringLiteral("insert into public.notes (title, creator_id, is_shared) values ('n', $1, true) "
                           "returning id"),
            {alice});
        const QString commentId = backend.sqlValue(
            QStringLiteral(
                "insert into public.note_comments (note_id, creator_id, content) values ($1, $2, 'hi') "
                "returning id"),
            {noteId, bob});
        // The id is chosen here and not by the database, so the update and delete below can name
        // the row.
        const QString id = QStringLiteral("7b7e1a4e-0000-4000-8000-000000000001");
        // is_read is left out, so the false checked below is the value the database filled in.
        const QJsonObject row{{QStringLiteral("id"), id},
                              {QStringLiteral("comment_id"), commentId},
                              {QStringLiteral("from_user_id"), alice},
                              {QStringLiteral("to_user_id"), bob},
                              {QStringLiteral("board_id"), noteId},
                              {QStringLiteral("content"), QStringLiteral("@bob 안녕")}};
        // Alice's token makes this insert run as her; the update and delete below go through
        // backend.sql.
        const auto inserted =
            backend.request("POST", QStringLiteral("/rest/v1/mentions"),
                            QJsonDocument(row).toJson(QJsonDocument::Compact), backend.mintToken(alice));
        QVERIFY2(inserted.status == 201, inserted.body.constData());
        // Each change is checked against the row as it is when the change is handled, so the next
        // one waits: a row already deleted can no longer show that its insert was readable.
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, endToEndWaitMs);
        backend.sql(QStringLiteral("update public.mentions set is_read = true where id = $1"), {id});
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 2, endToEndWaitMs);
        backend.sql(QStringLiteral("delete from public.mentions where id = $1"), {id});
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, endToEndWaitMs);
        // No event loop runs from here on, so changes cannot grow and the references into it stay
        // valid.
        const PostgresChangePayload &insert = listener.changes[0];
        QCOMPARE(insert.eventType, PostgresChangeEvent::Insert);
        QCOMPARE(insert.schema, QStringLiteral("public"));
        QCOMPARE(insert.table, QStringLiteral("mentions"));
        QCOMPARE(insert.newRecord.value(QStringLiteral("content")).toString(),
                 QStringLiteral("alice 님이 회원님의 댓글에 답글을 달았습니다."));
        QCOMPARE(insert.newRecord.value(QStringLiteral("is_read")), QJsonValue(false));
        QVERIFY(insert.oldRecord.isEmpty());
        QVERIFY(insert.errors.isNull());
        // The time must be UTC with exactly three decimals, such as 2025-05-01T10:00:00.123Z.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(insert.commitTimestamp)
                    .hasMatch());
        // A column is described by name and type alone; a further key in the object would make
        // this fail.
        QVERIFY(insert.columns.contains(QJsonObject{{QStringLiteral("name"), QStringLiteral("content")},
                                                    {QStringLiteral("type"), QStringLiteral("text")}}));

        const PostgresChangePayload &update = listener.changes[1];
        QCOMPARE(update.eventType, PostgresChangeEvent::Update);
        QCOMPARE(update.newRecord.value(QStringLiteral("is_read")), QJsonValue(true));
        // An update too carries only the key of the old row, not the former is_read.
        QCOMPARE(update.oldRecord, idOnly(id));

        // A deleted row can no longer be checked against the read policy, so only its key travels.
        const PostgresChangePayload &removal = listener.changes[2];
        QCOMPARE(removal.eventType, PostgresChangeEvent::Delete);
        QCOMPARE(removal.oldRecord, idOnly(id));
        QVERIFY(removal.newRecord.isEmpty());
    }

    // Both members listen to the same table without a filter, so what keeps their rows apart is
    // the read rule applied to each token.
    void rowsOthersMayNotReadAreWithheld()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        const QString carol = createMember(QStringLiteral("carol"));
        Listener bobListens(bob);
        Listener carolListens(carol);
        bobListens.listen();
        carolListens.listen();
        // Both have to be joined before the first insert, since each of the two rows is written
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(bobListens.subscribed() && carolListens.subscribed(), endToEndWaitMs);

        // Bob's row goes first, so that carol's own row can serve as the end mark for her.
        insertMention(alice, bob, QStringLiteral("for bob"));
        insertMention(alice, carol, QStringLiteral("for carol"));

        // Changes arrive in commit order: once carol has her own row, bob's would have come first.
        QTRY_COMPARE_WITH_TIMEOUT(carolListens.changes.size(), 1, endToEndWaitMs);
        QCOMPARE(carolListens.contents(), QStringList{QStringLiteral("for carol")});
        // Bob's changes come over another socket, so carol's arrival says nothing about his and he
        // is polled separately.
        QTRY_COMPARE_WITH_TIMEOUT(bobListens.contents(), QStringList{QStringLiteral("for bob")},
                                  endToEndWaitMs);
    }

    void changeCommittedWhileAJoinIsResolvedReachesListeners()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        // Another list on the same table joins; its join is held while being resolved, and a change
        // commits meanwhile.
        HeldJoinCatalog held;
        // Taken after the listener has joined, since its own join would have to read the same
        // catalog.
        QVERIFY(held.take());
        bool laterJoined = false;
        // This channel shares the listener's client, and its binding has no callback, as just the
        // join matters.
        listener.client.channel(QStringLiteral("later"))
            ->onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                QStringLiteral("mentions"), std::nullopt, {})
            .subscribe([&laterJoined](RealtimeSubscribeStatus status, const QString &) {
                // Once true it stays true, whatever status follows.
                laterJoined = laterJoined || status == RealtimeSubscribeStatus::Subscribed;
            });
        // Shows that the join has reached the locked catalog; without this wait the insert could
        // commit before the join was being resolved at all.
        QTRY_VERIFY_WITH_TIMEOUT(held.joinWaits(), endToEndWaitMs);
        // Written while the lock is still held, which places the change inside the join's
        // resolution.
        insertMention(alice, bob, QStringLiteral("while joining"));
        // The join can finish from here on, so the wait for laterJoined has to come after it.
        QVERIFY(held.release());

        QTRY_VERIFY_WITH_TIMEOUT(laterJoined, endToEndWaitMs);
        // Nothing else is written: the change must not wait for a later one to be heard.
        QTRY_COMPARE_WITH_TIMEOUT(listener.contents(), QStringList{QStringLiteral("while joining")},
                                  endToEndWaitMs);
    }

    void filterDecidesDelivery_data()
    {
        QTest::addColumn<QString>("column");
        // The operator is stored as an int and turned back with Op(op) in the test.
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("delivered");

        // Rows, in order: "apple" (created 2026-01-01 00:00Z), "banana" (01-02, read), "cherry, ripe"
        // (01-03).
        QTest::newRow("eq") << "content" << int(Op::Eq) << QStringList{"banana"} << QStringList{"banana"};
        QTest::newRow("neq") << "content" << int(Op::Neq) << QStringList{"banana"}
                             << QStringList{"apple", "cherry, ripe"};
        // apple sorts before banana, so it alone is less; the equal row is left to lte.
        QTest::newRow("lt") << "content" << int(Op::Lt) << QStringList{"banana"} << QStringList{"apple"};
        QTest::newRow("lte") << "content" << int(Op::Lte) << QStringList{"banana"}
                             << QStringList{"apple", "banana"};
        QTest::newRow("gt") << "content" << int(Op::Gt) << QStringList{"banana"}
                            << QStringList{"cherry, ripe"};
        QTest::newRow("gte") << "content" << int(Op::Gte) << QStringList{"banana"}
                             << QStringList{"banana", "cherry, ripe"};
        // The comma belongs to the second item. Split there, the list would hold cherry and ripe,
        // and the third row would be missed.
        QTest::newRow("in with a quoted item")
            << "content" << int(Op::In) << QStringList{"apple", "cherry, ripe"}
            << QStringList{"apple", "cherry, ripe"};
        // With eq the value is one text, comma included, and not a list.
        QTest::newRow("eq with a comma")
            << "content" << int(Op::Eq) << QStringList{"cherry, ripe"} << QStringList{"cherry, ripe"};
        // Compared as times, not as texts: the same instant written with another offset.
        QTest::newRow("timestamp eq other offset")
            << "created_at" << int(Op::Eq) << QStringList{"2026-01-02T09:00:00+09:00"}
            << QStringList{"banana"};
        // 08:59:59 at +09:00 is 23:59:59 UTC on the day before, one second ahead of banana, so
        // banana passes and apple does not.
        QTest::newRow("timestamp gt")
            << "created_at" << int(Op::Gt) << QStringList{"2026-01-02T08:59:59+09:00"}
            << QStringList{"banana", "cherry, ripe"};
        // Banana is the one row inserted as read.
        QTest::newRow("bool") << "is_read" << int(Op::Eq) << QStringList{"true"} << QStringList{"banana"};
    }

    void filterDecidesDelivery()
    {
        QFETCH(QString, column);
        QFETCH(int, op);
        QFETCH(QStringList, values);
        QFETCH(QStringList, delivered);

        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        QStringList filtered;
        // The unfiltered binding hears every row, in the same frame as the filtered one.
        listener.channel().onPostgresChanges(
            PostgresChangeEvent::Insert, QStringLiteral("public"), QStringLiteral("mentions"),
            PostgresChangeFilter{column, Op(op), values}, [&filtered](const PostgresChangePayload &change) {
                filtered << change.newRecord.value(QStringLiteral("content")).toString();
            });
        // Adds the unfiltered binding and joins with both, so the filtered one has to be
        // registered above this line.
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        // Texts and times both rise from row to row, so there is a row below, at and above banana
        // for the comparisons.
        insertMention(alice, bob, QStringLiteral("apple"), QStringLiteral("2026-01-01T00:00:00Z"));
        insertMention(alice, bob, QStringLiteral("banana"), QStringLiteral("2026-01-02T00:00:00Z"), true);
        insertMention(alice, bob, QStringLiteral("cherry, ripe"), QStringLiteral("2026-01-03T00:00:00Z"));
        // When the unfiltered binding has all three rows, the filtered list is final as well, and
        // a row that was held back can be told from one that is late.
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, endToEndWaitMs);
        QCOMPARE(filtered, delivered);
    }

    // The word maybe is no boolean, so this filter cannot be compared with is_read. The join must
    // still succeed, the odd binding stays silent, and the plain one beside it goes on hearing
    // rows.
    void filterThatCannotBeComparedSpoilsOnlyItsOwnEntry()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        int odd = 0;
        listener.channel().onPostgresChanges(
            PostgresChangeEvent::All, QStringLiteral("public"), QStringLiteral("mentions"),
            PostgresChangeFilter{QStringLiteral("is_read"), Op::Eq, {QStringLiteral("maybe")}},
            [&odd](const PostgresChangePayload &) { ++odd; });
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        insertMention(alice, bob, QStringLiteral("still delivered"));
        QTRY_COMPARE_WITH_TIMEOUT(listener.contents(), QStringList{QStringLiteral("still delivered")},
                                  endToEndWaitMs);
        // Zero is meaningful here because the same row has already reached the other binding.
        QCOMPARE(odd, 0);
    }

    void payloadLargerThanANotificationArrivesWhole()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        QString content;
        // A PostgreSQL notification holds less than 8000 bytes by default, and 30000 characters
        // with Korean among them go far beyond that. Each piece carries the length reached so far,
        // so a lost or swapped part would show in the comparison.
        while (content.size() < 30000)
            content += QStringLiteral("긴 멘션 long mention %1; ").arg(content.size());
        insertMention(alice, bob, content);
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, endToEndWaitMs);
        QCOMPARE(listener.contents().first(), content);
    }

    void expiredTokenCannotJoin()
    {
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        // Replaces the valid token from the constructor before anything joins; the negative
        // lifetime makes it one that has already expired.
        listener.client.setAccessToken(LocalBackend::instance().mintToken(bob, {}, -60));
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.statuses.contains(RealtimeSubscribeStatus::ChannelError),
                                 endToEndWaitMs);
        // The first report is the one checked, since the client retries refused joins and may add
        // more.
        QVERIFY2(listener.errors.first().contains(QStringLiteral("InvalidJWTToken")),
                 qPrintable(listener.errors.first()));
        QVERIFY(!listener.subscribed());
    }

    // Joins as carol, switches the token to bob's on the live channel, and expects bob's row.
    // Carol could not read that row, so its arrival shows which user the server checks against.
    void newAccessTokenChangesWhoTheChannelListensAs()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        const QString carol = createMember(QStringLiteral("carol"));
        Listener listener(carol);
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        listener.client.setAccessToken(LocalBackend::instance().mintToken(bob));
        // The server reads a socket in order: once a later join is answered, the token has been taken.
        bool fenceJoined = false;
        // The fence channel uses the same client, so its join follows the token on the same
        // socket. It has no bindings and exists for its answer alone.
        listener.client.channel(QStringLiteral("fence"))
            ->subscribe([&fenceJoined](RealtimeSubscribeStatus status, const QString &) {
                fenceJoined = fenceJoined || status == RealtimeSubscribeStatus::Subscribed;
            });
        QTRY_VERIFY_WITH_TIMEOUT(fenceJoined, endToEndWaitMs);

        // Written after the fence is joined, or the row might still be checked against carol's
        // token.
        insertMention(alice, bob, QStringLiteral("for bob"));
        QTRY_COMPARE_WITH_TIMEOUT(listener.contents(), QStringList{QStringLiteral("for bob")},
                                  endToEndWaitMs);
    }

    void channelEndsWhenItsTokenExpires()
    {
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        // A lifetime of 2 leaves time to join and then runs out while the test is polling, so
        // nothing has to be sent to bring on the close.
        listener.client.setAccessToken(LocalBackend::instance().mintToken(bob, {}, 2));
        listener.listen();
        // Subscribed has to be seen first; a token that expired before the join would be refused
        // as in expiredTokenCannotJoin.
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(listener.statuses.contains(RealtimeSubscribeStatus::Closed), endToEndWaitMs);
        // The reason may come with any of the reports, so the errors are searched as one text.
        QVERIFY(listener.errors.join(QLatin1Char(' ')).contains(QStringLiteral("Token has expired")));
    }

    void unknownTableIsReportedOnTheChannel()
    {
        const QString bob = createMember(QStringLiteral("bob"));
        Listener listener(bob);
        // Registered directly, since listen() would add a second binding on mentions, a table that
        // exists.
        listener.channel().onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                             QStringLiteral("no_such_table"), std::nullopt, {});
        listener.subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(listener.statuses.contains(RealtimeSubscribeStatus::ChannelError),
                                 endToEndWaitMs);
        // The message has to name the table, so that the cause can be read from the error.
        QVERIFY(listener.errors.last().contains(QStringLiteral("no_such_table")));
    }

    void socketNeedsAProjectKey_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("no key") << false;
        QTest::newRow("a token that is not ours") << true;
    }

    // Uses a bare socket in place of the realtime client, so that the query can lack the key or
    // carry a foreign one.
    void socketNeedsAProjectKey()
    {
        QFETCH(bool, withKey);
        LocalBackend &backend = LocalBackend::instance();
        // The backend's address is reused with the ws scheme and the path that the client also
        // connects to.
        QUrl url = backend.url();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        url.setQuery(withKey ? QStringLiteral("apikey=eyWuuKaoJkTMEjF1JxO8.e30.c2lnbmF0dXJl&vsn=1.0.0")
                             : QStringLiteral("vsn=1.0.0"));
        QWebSocket socket;
        bool closed = false;
        // Connected before open(), so that the close cannot be missed.
        connect(&socket, &QWebSocket::disconnected, this, [&closed] { closed = true; });
        socket.open(url);
        QTRY_VERIFY_WITH_TIMEOUT(closed, endToEndWaitMs);
        // The code tells a deliberate refusal from a connection that merely broke.
        QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }

    // Only tables of the publication stream, as on a hosted project: the join is answered, then the
    // refusal names what cannot be followed, and nothing of it is ever sent.
    void relationsOutsideThePublicationAreRefused_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::newRow("view") << QStringLiteral("projects_with_user");
        QTest::newRow("board view") << QStringLiteral("board_posts");
        QTest::newRow("unpublished table") << QStringLiteral("folders");
    }

    void relationsOutsideThePublicationAreRefused()
    {
        QFETCH(QString, relation);
        const QString alice = createMember(QStringLiteral("alice"));
        Listener listener(alice);
        int heard = 0;
        bool refused = false;
        listener.channel().onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"), relation,
                                             std::nullopt,
                                             [&heard](const PostgresChangePayload &) { ++heard; });
        // Connected before subscribe(), so the signal cannot come before there is someone to hear
        // it.
        connect(&listener.channel(), &RealtimeChannel::changesRefused, this, [&refused] { refused = true; });
        listener.subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(refused, endToEndWaitMs);
        // The join itself succeeds and the refusal follows as a ChannelError, so both statuses are
        // in the log.
        QVERIFY(listener.subscribed());
        QVERIFY(listener.statuses.contains(RealtimeSubscribeStatus::ChannelError));
        QVERIFY2(listener.errors.last().startsWith(QStringLiteral("Unable to subscribe to changes")),
                 qPrintable(listener.errors.last()));
        QVERIFY2(listener.errors.last().contains(relation), qPrintable(listener.errors.last()));

        // A change that a published list hears passes this channel by.
        Listener fence(alice);
        // listen() is tied to mentions, so the fence registers its own binding on projects and
        // fills changes itself.
        fence.channel(QStringLiteral("fence"))
            .onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"), QStringLiteral("projects"),
                               std::nullopt,
                               [&fence](const PostgresChangePayload &change) { fence.changes << change; });
        fence.subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(fence.subscribed(), endToEndWaitMs);
        // Alice is both creator and collaborator of the project, and this row is the one change
        // the fence waits for.
        LocalBackend::instance().sql(QStringLiteral("insert into public.projects (title, creator_id, "
                                                    "collaborators) values ('p', $1, array[$2::text])"),
                                     {alice, alice});
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.folders (folder_name, creator_id) values ('f', $1)"), {alice});
        QTRY_COMPARE_WITH_TIMEOUT(fence.changes.size(), 1, endToEndWaitMs);
        QCOMPARE(heard, 0);
    }

    // A deleted row travels as its key alone, so a filter lets a delete through only when it is on
    // the key: a list filtered on another column has to hear deletes unfiltered.
    void deletesPassOnlyFiltersOnTheKey_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("heard");
        QTest::newRow("no filter") << QString() << true;
        // The placeholders stand for ids that exist only after the test has made its rows.
        QTest::newRow("on the key") << QStringLiteral("id=eq.<id>") << true;
        QTest::newRow("on another column, matching") << QStringLiteral("to_user_id=eq.<bob>") << false;
        // The part after the semicolon is a switch for the test and is cut off before the filter
        // is parsed.
        QTest::newRow("on another column, replica identity full")
            << QStringLiteral("to_user_id=eq.<bob>;full") << false;
    }

    void deletesPassOnlyFiltersOnTheKey()
    {
        QFETCH(QString, filter);
        QFETCH(bool, heard);
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        // Inserted before the join, so the delete is the one change the listener is expected to
        // hear.
        const QString id = insertMention(alice, bob, QStringLiteral("soon gone"));
        // Replica identity belongs to the table and is not tied to this case. The guard runs on
        // every return, including the early one when a check fails.
        const auto restoreIdentity = qScopeGuard([&backend] {
            backend.sql(QStringLiteral("alter table public.mentions replica identity default"));
        });
        if (filter.endsWith(QStringLiteral(";full"))) {
            backend.sql(QStringLiteral("alter table public.mentions replica identity full"));
            // Cuts the five characters of ;full, leaving the plain filter on to_user_id.
            filter.chop(5);
        }
        // Has to come before the filter is parsed, since the real ids must stand in it by then.
        filter.replace(QStringLiteral("<id>"), id).replace(QStringLiteral("<bob>"), bob);

        Listener listener(bob);
        // Old records are kept, since a delete carries nothing in newRecord.
        QList<QJsonObject> filteredOld;
        listener.channel().onPostgresChanges(
            PostgresChangeEvent::Delete, QStringLiteral("public"), QStringLiteral("mentions"),
            filter.isEmpty() ? std::nullopt : PostgresChangeFilter::parse(filter),
            [&filteredOld](const PostgresChangePayload &change) { filteredOld << change.oldRecord; });
        // Joins with the unfiltered binding added, which is the one that shows when the delete has
        // arrived.
        listener.listen();
        QTRY_VERIFY_WITH_TIMEOUT(listener.subscribed(), endToEndWaitMs);

        backend.sql(QStringLiteral("delete from public.mentions where id = $1"), {id});
        // The unfiltered binding of the same channel hears it, in the same frame as a filtered one.
        QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, endToEndWaitMs);
        // On a table with row-level security the key is all that travels, whatever its replica identity.
        QCOMPARE(listener.changes.first().oldRecord, idOnly(id));
        // Both bindings are served from one frame, so the count is final once changes has its
        // entry. A matching filter on to_user_id still gives 0, because that column is missing
        // from the old record.
        QCOMPARE(filteredOld.size(), heard ? 1 : 0);
        if (heard)
            QCOMPARE(filteredOld.first(), idOnly(id));
    }
};

HL_REGISTER_TEST(RealtimeEndToEndTest);
#include "tst_realtime_end_to_end.moc"
