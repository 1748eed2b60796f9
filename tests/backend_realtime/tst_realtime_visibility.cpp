// Who hears which row change, raced: another user writes quick sequences of changes, and each
// subscriber must get exactly the changes whose own row image it may read, once each, in commit order.
#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_client.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::PostgresChangeFilter;
using hl::backend::PostgresChangeEvent;
using hl::backend::PostgresChangePayload;
using hl::backend::RealtimeChannel;
using hl::backend::RealtimeClient;
using hl::backend::RealtimeSubscribeStatus;
using hl::test::createMember;
using hl::test::LocalBackend;

namespace {

constexpr int visibilityWaitMs = 30000;
// Enough back-to-back sequences that a change handled after a later one committed shows up.
constexpr int rounds = 50;

// One user's socket with one channel; every change any of its bindings hears is kept as
// "<binding> <TYPE> <title or id>", in arrival order.
struct Subscriber
{
    explicit Subscriber(const QString &userId)
        : client(LocalBackend::instance().url(), LocalBackend::instance().anonKey())
    {
        client.setAccessToken(LocalBackend::instance().mintToken(userId));
        channel = client.channel(QStringLiteral("visibility"));
    }

    Subscriber &on(const QString &binding, PostgresChangeEvent event, const QString &table,
                   const std::optional<PostgresChangeFilter> &filter = std::nullopt)
    {
        channel->onPostgresChanges(event, QStringLiteral("public"), table, filter,
                                   [this, binding](const PostgresChangePayload &change) {
                                       heard << binding + QLatin1Char(' ') + describe(change);
                                       records << change.newRecord;
                                       oldRecords << change.oldRecord;
                                   });
        return *this;
    }

    void subscribe()
    {
        channel->subscribe([this](RealtimeSubscribeStatus status, const QString &) {
            joined = joined || status == RealtimeSubscribeStatus::Subscribed;
        });
    }

    static QString describe(const PostgresChangePayload &change)
    {
        switch (change.eventType) {
        case PostgresChangeEvent::Insert:
            return QStringLiteral("INSERT ") +
                   change.newRecord.value(QStringLiteral("title"))
                       .toString(change.newRecord.value(QStringLiteral("id")).toString());
        case PostgresChangeEvent::Update:
            return QStringLiteral("UPDATE ") + change.newRecord.value(QStringLiteral("title")).toString();
        default:
            return QStringLiteral("DELETE ") + change.oldRecord.value(QStringLiteral("id")).toString();
        }
    }

    RealtimeClient client;
    RealtimeChannel *channel = nullptr;
    bool joined = false;
    QStringList heard;
    QList<QJsonObject> records;
    QList<QJsonObject> oldRecords;
};

QString insertNote(const QString &creator, const QString &title, bool shared = false)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.notes (creator_id, title, is_shared) values ($1, $2, $3) returning id"),
        {creator, title, shared});
}

void updateNote(const QString &id, const QString &title, bool shared)
{
    LocalBackend::instance().sql(
        QStringLiteral("update public.notes set title = $2, is_shared = $3 where id = $1"),
        {id, title, shared});
}

void deleteNote(const QString &id)
{
    LocalBackend::instance().sql(QStringLiteral("delete from public.notes where id = $1"), {id});
}

} // namespace

class RealtimeVisibilityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // A note written privately and shared a moment later: the reader gets the shared version only,
    // never an earlier private one, however late the earlier change is handled.
    void othersGetOnlyTheVersionsTheyMayRead()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Subscriber bobListens(bob);
        bobListens.on(QStringLiteral("updates"), PostgresChangeEvent::Update, QStringLiteral("notes"))
            .subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(bobListens.joined, visibilityWaitMs);

        QStringList expected;
        for (int round = 0; round < rounds; ++round) {
            const QString id = insertNote(alice, QStringLiteral("private %1").arg(round));
            updateNote(id, QStringLiteral("private %1, edited").arg(round), false);
            updateNote(id, QStringLiteral("shared %1").arg(round), true);
            expected << QStringLiteral("updates UPDATE shared %1").arg(round);
        }
        // Changes reach a socket in commit order: once this one is in, every earlier one would be.
        const QString fence = insertNote(alice, QStringLiteral("fence"), true);
        updateNote(fence, QStringLiteral("fence"), true);
        expected << QStringLiteral("updates UPDATE fence");

        QTRY_COMPARE_WITH_TIMEOUT(bobListens.heard.size(), expected.size(), visibilityWaitMs);
        QCOMPARE(bobListens.heard, expected);
    }

    // An update followed at once by a delete: the owner hears the insert, the update and the delete
    // of every note, each once and in the order they were committed.
    void ownerGetsEveryChangeOnceInCommitOrder()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        Subscriber aliceListens(alice);
        aliceListens.on(QStringLiteral("all"), PostgresChangeEvent::All, QStringLiteral("notes")).subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(aliceListens.joined, visibilityWaitMs);

        QStringList expected;
        for (int round = 0; round < rounds; ++round) {
            const QString id = insertNote(alice, QStringLiteral("note %1").arg(round));
            updateNote(id, QStringLiteral("note %1, edited").arg(round), false);
            deleteNote(id);
            expected << QStringLiteral("all INSERT note %1").arg(round)
                     << QStringLiteral("all UPDATE note %1, edited").arg(round)
                     << QStringLiteral("all DELETE ") + id;
        }
        insertNote(alice, QStringLiteral("fence"));
        expected << QStringLiteral("all INSERT fence");

        QTRY_COMPARE_WITH_TIMEOUT(aliceListens.heard.size(), expected.size(), visibilityWaitMs);
        QCOMPARE(aliceListens.heard, expected);
    }

    // Two users listen at once. A read policy that names the reader is decided for each of them; one
    // that does not (every signed-in user reads the post likes) may be decided once for both, and still
    // each hears exactly what it may read.
    void everyListenerIsJudgedAsItself()
    {
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        Subscriber aliceListens(alice);
        Subscriber bobListens(bob);
        for (Subscriber *listener : {&aliceListens, &bobListens}) {
            listener->on(QStringLiteral("notes"), PostgresChangeEvent::Insert, QStringLiteral("notes"))
                .on(QStringLiteral("likes"), PostgresChangeEvent::Insert, QStringLiteral("like_boards"))
                .subscribe();
            QTRY_VERIFY_WITH_TIMEOUT(listener->joined, visibilityWaitMs);
        }

        insertNote(alice, QStringLiteral("private"));
        insertNote(alice, QStringLiteral("shared"), true);
        const QString like = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "with post as (insert into public.boards (title, board_name, creator_id) "
                "values ('post', 'free', $1) returning id) "
                "insert into public.like_boards (user_id, board_id) select $1, id from post returning id"),
            {alice});

        const QStringList aliceHears{QStringLiteral("notes INSERT private"),
                                     QStringLiteral("notes INSERT shared"),
                                     QStringLiteral("likes INSERT ") + like};
        const QStringList bobHears{QStringLiteral("notes INSERT shared"),
                                   QStringLiteral("likes INSERT ") + like};
        QTRY_COMPARE_WITH_TIMEOUT(aliceListens.heard.size(), aliceHears.size(), visibilityWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bobListens.heard.size(), bobHears.size(), visibilityWaitMs);
        QCOMPARE(aliceListens.heard, aliceHears);
        QCOMPARE(bobListens.heard, bobHears);
    }

    // A delete reaches only subscribers who could read the row; a filter on a column other than the
    // key cannot pick out rows (a guessed title) on deletes.
    void deletesRevealNothingOfRowsThatWereNotReadable_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("no filter") << QString();
        QTest::newRow("guessed title") << QStringLiteral("title=eq.secret plan");
        QTest::newRow("key of the private note") << QStringLiteral("id=eq.<hidden>");
    }

    void deletesRevealNothingOfRowsThatWereNotReadable()
    {
        QFETCH(QString, filter);
        const QString alice = createMember(QStringLiteral("alice"));
        const QString bob = createMember(QStringLiteral("bob"));
        const QString hidden = insertNote(alice, QStringLiteral("secret plan"));
        const QString shared = insertNote(alice, QStringLiteral("secret plan"), true);

        Subscriber bobListens(bob);
        if (!filter.isEmpty())
            bobListens.on(QStringLiteral("filtered"), PostgresChangeEvent::Delete, QStringLiteral("notes"),
                          PostgresChangeFilter::parse(filter.replace(QStringLiteral("<hidden>"), hidden)));
        bobListens.on(QStringLiteral("all"), PostgresChangeEvent::Delete, QStringLiteral("notes"))
            .subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(bobListens.joined, visibilityWaitMs);

        deleteNote(hidden);
        deleteNote(shared);
        QTRY_VERIFY_WITH_TIMEOUT(bobListens.heard.contains(QStringLiteral("all DELETE ") + shared),
                                 visibilityWaitMs);
        for (const QString &change : bobListens.heard)
            QVERIFY2(!change.contains(hidden), qPrintable(change));
        // What was readable goes with its key only.
        QCOMPARE(bobListens.oldRecords.last(), (QJsonObject{{QStringLiteral("id"), shared}}));
    }
};

HL_REGISTER_TEST(RealtimeVisibilityTest);
#include "tst_realtime_visibility.moc"
