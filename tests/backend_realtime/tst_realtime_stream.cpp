/*
 * Runs live lists against a real local backend: a table is read, then each committed change
 * arrives over a realtime channel and yields a new whole list. MentionList and EndingList open a
 * client, start the stream and record what its signals deliver, while the tests write to the
 * database through LocalBackend and poll those records. Most tests wait until the channel has
 * joined and the first rows are in before they write, because a row written earlier could already
 * be part of the first read.
 */
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeStream;
using hl::backend::RealtimeSubscribeStatus;
using hl::backend::StreamBuilder;
using hl::test::createMember;
using hl::test::insertMention;
using hl::test::LocalBackend;

namespace {

// An upper bound, not a delay: the QTRY macros go on as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int streamWaitMs = 60000;

// A row without `content` adds an empty text instead of being skipped. oversizedChangeIsReadAgain
// depends on this to notice a row shown without its content.
QStringList contentsOf(const QJsonArray &rows)
{
    QStringList texts;
    for (const QJsonValue &row : rows)
        texts << row.toObject().value(QStringLiteral("content")).toString();
    return texts;
}

// A live list of one user's mentions, newest first, as the mention screens open it; every list it
// shows and every error it reports are kept.
struct MentionList
{
    // The token and the retry delay are set before listen() starts the stream. The signals are
    // connected only after it, so anything emitted inside listen() itself would not be recorded.
    // The lambdas keep `this`, so the object has to stay where it was built.
    explicit MentionList(const QString &userId, std::chrono::milliseconds retryDelay = 200ms)
        : client(LocalBackend::instance().url(), LocalBackend::instance().anonKey())
    {
        client.setAccessToken(LocalBackend::instance().mintToken(userId));
        client.setReconnectDelays({retryDelay});
        stream = StreamBuilder(client, &network, QStringLiteral("mentions"), {QStringLiteral("id")})
                     .eq(QStringLiteral("to_user_id"), userId)
                     .order(QStringLiteral("created_at"))
                     .listen();
        QObject::connect(stream.get(), &RealtimeStream::rowsChanged,
                         [this](const QJsonArray &rows) { shown << contentsOf(rows); });
        QObject::connect(stream.get(), &RealtimeStream::errorOccurred,
                         [this](const QString &message) { errors << message; });
    }

    // Looks at the first channel only. A test that opens another one on the same client, such as
    // the probe below, has to wait for that one separately.
    bool joined() const
    {
        const QList<RealtimeChannel *> channels = client.channels();
        return !channels.isEmpty() && channels.first()->state() == RealtimeChannel::State::Joined;
    }
    // Empty until the first rows arrive, so a QTRY comparison can poll it from the start.
    QStringList last() const { return shown.isEmpty() ? QStringList() : shown.last(); }

    // The stream is built on the client and the network manager. It is declared after both and is
    // therefore destroyed before them.
    RealtimeClient client;
    QNetworkAccessManager network;
    std::unique_ptr<RealtimeStream> stream;
    // One entry for each rowsChanged signal, so its size counts the signals and its content is the
    // full history.
    QList<QStringList> shown;
    QStringList errors;
};

// A signed-in member's unfiltered live list of `table`, with the errors it reports and whether it ended.
struct EndingList
{
    // Uses neither filter nor order, so the table name is the one thing that differs between the
    // tests using it. It creates its own member, since a token needs a user.
    explicit EndingList(const QString &table)
        : client(LocalBackend::instance().url(), LocalBackend::instance().anonKey())
    {
        client.setAccessToken(LocalBackend::instance().mintToken(createMember(QStringLiteral("bob"))));
        stream = StreamBuilder(client, &network, table, {QStringLiteral("id")}).listen();
        QObject::connect(stream.get(), &RealtimeStream::errorOccurred,
                         [this](const QString &message) { errors << message; });
        QObject::connect(stream.get(), &RealtimeStream::closed, [this] { closed = true; });
    }

    RealtimeClient client;
    QNetworkAccessManager network;
    std::unique_ptr<RealtimeStream> stream;
    QStringList errors;
    bool closed = false;
};

} // namespace

class RealtimeStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no test sees
    // the rows of another.
    void init() { LocalBackend::instance().reset(); }

    void showsTheRowsThenTheWholeListOnEveryChange()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        const QString carol = createMember(QStringLiteral("carol"));
        const QString first =
            insertMention(alice, bob, QStringLiteral("first"), QStringLiteral("2026-01-01T00:00:00Z"));
        // Midnight at +09:00 is 15:00 UTC on 1 January, so this row is fifteen hours newer than
        // `first` and belongs above it.
        const QString second =
            insertMention(alice, bob, QStringLiteral("second"), QStringLiteral("2026-01-02T00:00:00+09:00"));
        // The newest row of all: without the filter on `to_user_id` it would head bob's list.
        insertMention(alice, carol, QStringLiteral("not bob's"), QStringLiteral("2026-01-05T00:00:00Z"));

        MentionList list(bob);
        // Both conditions are needed. The counts below expect one new list per write, which holds
        // only if the first read is over and changes are already being heard.
        QTRY_VERIFY_WITH_TIMEOUT(list.joined() && !list.shown.isEmpty(), streamWaitMs);
        QCOMPARE(list.shown.first(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));

        // Each write waits for its own list before the next one is made, so the history has one
        // entry per change and can be compared step by step.
        insertMention(alice, bob, QStringLiteral("third"), QStringLiteral("2026-01-03T00:00:00Z"));
        QTRY_COMPARE_WITH_TIMEOUT(list.shown.size(), 2, streamWaitMs);
        // The edit leaves `created_at` alone, so the row keeps its place and only its text
        // differs.
        backend.sql(QStringLiteral("update public.mentions set content = 'first, edited' where id = $1"),
                    {first});
        QTRY_COMPARE_WITH_TIMEOUT(list.shown.size(), 3, streamWaitMs);
        backend.sql(QStringLiteral("delete from public.mentions where id = $1"), {second});
        QTRY_COMPARE_WITH_TIMEOUT(list.shown.size(), 4, streamWaitMs);
        // Someone else's row changes nothing here; the next own row shows that nothing came between.
        insertMention(alice, carol, QStringLiteral("for carol"), QStringLiteral("2026-01-06T00:00:00Z"));
        // Arrives last but is dated before all others, so it must be sorted to the end, not put on
        // top as the latest arrival.
        insertMention(alice, bob, QStringLiteral("oldest"), QStringLiteral("2025-12-31T00:00:00Z"));
        QTRY_COMPARE_WITH_TIMEOUT(list.shown.size(), 5, streamWaitMs);

        // The whole history is compared, not just the final list, so an extra, missing or
        // half-updated list in between fails the test.
        const QList<QStringList> expected{
            {QStringLiteral("second"), QStringLiteral("first")},
            {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")},
            {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first, edited")},
            {QStringLiteral("third"), QStringLiteral("first, edited")},
            {QStringLiteral("third"), QStringLiteral("first, edited"), QStringLiteral("oldest")},
        };
        QCOMPARE(list.shown, expected);
        QVERIFY2(list.errors.isEmpty(), qPrintable(list.errors.join(QLatin1Char('\n'))));
    }

    // A change too large for the realtime service (over 1 MiB) comes with its short values only and
    // says so in `errors`, as the hosted service sends it; a live list reads that row again instead of
    // putting the cut row over the one it holds.
    void oversizedChangeIsReadAgain_data()
    {
        QTest::addColumn<bool>("inserted"); // else an update of a row the list holds
        QTest::newRow("update") << false;
        QTest::newRow("insert") << true;
    }

    void oversizedChangeIsReadAgain()
    {
        QFETCH(bool, inserted);
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        const QString held =
            insertMention(alice, bob, QStringLiteral("small"), QStringLiteral("2026-01-01T00:00:00Z"));
        MentionList list(bob);
        QList<PostgresChangePayload> heard;
        bool probeJoined = false;
        // A second channel on the same client hears the raw change. It proves that the payload
        // really came cut, without which the checks on the list would show nothing.
        RealtimeChannel *probe = list.client.channel(QStringLiteral("probe"));
        probe->onPostgresChanges(PostgresChangeEvent::All, QStringLiteral("public"),
                                 QStringLiteral("mentions"), std::nullopt,
                                 [&heard](const PostgresChangePayload &change) { heard << change; });
        // Stays true once subscribed, whatever status is reported later.
        probe->subscribe([&probeJoined](RealtimeSubscribeStatus status, const QString &) {
            probeJoined = probeJoined || status == RealtimeSubscribeStatus::Subscribed;
        });
        QTRY_VERIFY_WITH_TIMEOUT(list.joined() && probeJoined && !list.shown.isEmpty(), streamWaitMs);

        // 1100 * 1024 is 1,126,400 characters of one byte each in UTF-8, above the 1,048,576 bytes
        // of 1 MiB.
        const QString large(1100 * 1024, u'x');
        QString changed = held;
        if (inserted)
            changed = insertMention(alice, bob, large, QStringLiteral("2026-01-02T00:00:00Z"));
        else
            backend.sql(QStringLiteral("update public.mentions set content = $1 where id = $2"),
                        {large, held});
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, streamWaitMs);
        // A reference into `heard`, used up before the next wait: another change appended there
        // could move the elements.
        const PostgresChangePayload &cut = heard.first();
        QCOMPARE(cut.errors, QJsonValue(QJsonArray{QStringLiteral("Error 413: Payload Too Large")}));
        QCOMPARE(cut.newRecord.value(u"id").toString(), changed);
        // The long value is left out altogether, not shortened or sent as null, while the short
        // ones are still there.
        QVERIFY(!cut.newRecord.contains(u"content"));
        QCOMPARE(cut.newRecord.value(u"to_user_id").toString(), bob);

        // The inserted row is dated a day after the small one and comes first. The update leaves a
        // single row, now with the large text.
        const QStringList whole = inserted ? QStringList{large, QStringLiteral("small")} : QStringList{large};
        QTRY_COMPARE_WITH_TIMEOUT(list.last(), whole, streamWaitMs);
        // The cut row was never shown in place of the row.
        for (const QStringList &shown : std::as_const(list.shown))
            QVERIFY(!shown.contains(QString()));
        QVERIFY2(list.errors.isEmpty(), qPrintable(list.errors.join(QLatin1Char('\n'))));
    }

    // The first read never succeeds, so the stream has no rows when it closes. Its channel is gone
    // from the client as well, so nothing is left that could join again.
    void missingTableEndsTheListWithAnError()
    {
        EndingList list(QStringLiteral("no_such_table"));
        QTRY_VERIFY_WITH_TIMEOUT(list.closed, streamWaitMs);
        QVERIFY(!list.errors.isEmpty());
        QVERIFY(!list.stream->hasRows());
        QVERIFY(list.client.channels().isEmpty());
    }

    // Realtime follows no view: a live list of one ends with the server's refusal instead of showing
    // rows that would never change.
    void viewListEndsWithTheRefusal()
    {
        EndingList list(QStringLiteral("board_posts"));
        QTRY_VERIFY_WITH_TIMEOUT(list.closed, streamWaitMs);
        QVERIFY(!list.errors.isEmpty());
        // Only the last error has to name the view, and it is printed if it does not.
        QVERIFY2(list.errors.last().contains(QStringLiteral("board_posts")), qPrintable(list.errors.last()));
        QVERIFY(list.client.channels().isEmpty());
    }

    // The database behind a running backend goes away, and with it the changes committed meanwhile:
    // once reads answer again, the list shows what was written and hears changes again.
    void resumesWhenTheDatabaseConnectionIsLost_data()
    {
        QTest::addColumn<bool>("killServer");
        QTest::newRow("the change feed's connection ended") << false;
        QTest::newRow("PostgreSQL killed") << true;
    }

    void resumesWhenTheDatabaseConnectionIsLost()
    {
        QFETCH(bool, killServer);
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        insertMention(alice, bob, QStringLiteral("before"), QStringLiteral("2026-01-01T00:00:00Z"));
        MentionList list(bob);
        QTRY_VERIFY_WITH_TIMEOUT(list.joined() && !list.shown.isEmpty(), streamWaitMs);

        // Taken before the loss, as the wait below tells a new server from the old one by
        // comparing process ids.
        const qint64 server = backend.databaseServerPid();
        // QCOMPARE expands to a single statement, so the branches work without braces. The query
        // ends the feed's connections, waits up to 5000 ms for each and counts those that ended;
        // exactly one is expected.
        if (killServer)
            QCOMPARE(backend.killDatabase(), server);
        else
            QCOMPARE(backend.sqlValue(
                         QStringLiteral("select count(*) filter (where pg_terminate_backend(pid, 5000)) "
                                        "from pg_stat_activity "
                                        "where application_name = 'hearthloom-realtime-feed'")),
                     QStringLiteral("1"));
        const QString token = backend.mintToken(bob);
        const QString read = QStringLiteral("/rest/v1/mentions?select=id");
        const auto readsAnswer = [&] {
            return backend.request("GET", read, {}, token).status == 200;
        };
        // Killed, the server may still answer through its orphaned processes for a moment.
        const auto serverReplaced = [&] {
            return backend.databaseServerPid() != server;
        };
        // After a kill the process id must have changed (true == true). When only the feed's
        // connection ended it must still be the same (false == false). Either way reads have to
        // work before the next row is written.
        QTRY_VERIFY_WITH_TIMEOUT(serverReplaced() == killServer && readsAnswer(), 20000);

        insertMention(alice, bob, QStringLiteral("while away"), QStringLiteral("2026-01-02T00:00:00Z"));
        // Compares the latest list instead of counting lists, since the number shown during
        // recovery is not fixed.
        QTRY_COMPARE_WITH_TIMEOUT(
            list.last(), (QStringList{QStringLiteral("while away"), QStringLiteral("before")}), streamWaitMs);
        // The channel has to be joined before the last write, which checks that changes are heard
        // again and not merely that rows were read again.
        QTRY_VERIFY_WITH_TIMEOUT(list.joined(), streamWaitMs);
        insertMention(alice, bob, QStringLiteral("after"), QStringLiteral("2026-01-03T00:00:00Z"));
        QTRY_COMPARE_WITH_TIMEOUT(
            list.last(),
            (QStringList{QStringLiteral("after"), QStringLiteral("while away"), QStringLiteral("before")}),
            streamWaitMs);
        // Losing the connection is an interruption, not an end: unlike with a missing table, the
        // stream stays open.
        QVERIFY(!list.stream->isClosed());
    }

    // Last: the backend it leaves behind is a restarted one.
    void recoversAfterTheBackendRestarts()
    {
        // Qt Test runs the slots in the order they are declared, so a new test belongs above this
        // one.
        LocalBackend &backend = LocalBackend::instance();
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        insertMention(alice, bob, QStringLiteral("before"), QStringLiteral("2026-01-01T00:00:00Z"));
        // Two seconds instead of the usual 200 ms leave time to write a row between the restart
        // and the client's next attempt.
        MentionList list(bob, 2s);
        QTRY_VERIFY_WITH_TIMEOUT(list.joined() && !list.shown.isEmpty(), streamWaitMs);

        backend.restart();
        // Written as soon as the backend is back, which is almost always before the client's next
        // attempt: then only the fresh read after the rejoin can bring it.
        insertMention(alice, bob, QStringLiteral("while away"), QStringLiteral("2026-01-02T00:00:00Z"));
        QTRY_COMPARE_WITH_TIMEOUT(
            list.last(), (QStringList{QStringLiteral("while away"), QStringLiteral("before")}), streamWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(list.joined(), streamWaitMs);
        QVERIFY(!list.errors.isEmpty()); // the outage was reported, not swallowed
        QVERIFY(!list.stream->isClosed());

        insertMention(alice, bob, QStringLiteral("after"), QStringLiteral("2026-01-03T00:00:00Z"));
        QTRY_COMPARE_WITH_TIMEOUT(
            list.last(),
            (QStringList{QStringLiteral("after"), QStringLiteral("while away"), QStringLiteral("before")}),
            streamWaitMs);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file.
HL_REGISTER_TEST(RealtimeStreamTest);
#include "tst_realtime_stream.moc"
