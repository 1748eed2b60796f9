// Lists longer than the server's row cap: a plain read is cut, the paged read gets every row, in
// order and once each, whether its pages are read at offsets or as key ranges, and so does the first
// list of a live query. The gateway runs with a cap of a few rows so that a handful of rows goes
// past it.
#include "backend/auth/auth_client.h"
#include "backend/realtime/realtime_client.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "backend/rest/all_rows.h"
#include "backend/supabase_client.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <QCoroTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

using hl::backend::KeyRange;
using hl::backend::RealtimeClient;
using hl::backend::RowPage;
using hl::backend::RealtimeStream;
using hl::backend::StreamBuilder;
using hl::backend::SupabaseClient;
using hl::test::LocalBackend;

namespace {

constexpr qint64 testRowCap = 7;
constexpr int allRowsStreamWaitMs = 60000;

QStringList idsOfRows(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids << row.toObject().value(QStringLiteral("id")).toString();
    return ids;
}

// Rows "0" to "total - 1", served `pageSize` at a time. Each page answers after a delay that shrinks
// with its offset, so later pages come back first; the page at `failingOffset` fails.
struct FakePages
{
    qint64 total = 0;
    qint64 pageSize = 0;
    qint64 failingOffset = -1;
    int inFlight = 0;
    int mostInFlight = 0;

    QCoro::Task<RowPage> read(qint64 offset, std::optional<qint64> limit, bool counted)
    {
        ++inFlight;
        mostInFlight = std::max(mostInFlight, inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(offset == 0 ? 0 : 5 + (total - offset) / pageSize));
        --inFlight;
        if (offset == failingOffset)
            throw std::runtime_error("page refused");
        RowPage page{{}, counted ? total : -1, 200};
        const qint64 end = std::min(total, offset + std::min(pageSize, limit.value_or(pageSize)));
        for (qint64 row = offset; row < end; ++row)
            page.rows.append(QJsonObject{{QStringLiteral("id"), QString::number(row)}});
        co_return page;
    }
};

// Rows "0" to "total - 1" keyed by their number `k`, served `pageSize` at a time by key range. Ranges
// further on answer sooner, so later ranges come back first; the range from `failingFrom` fails. Page
// starts come every `startEvery` rows (a page's worth unless set).
struct FakeKeyedRows
{
    qint64 total = 0;
    qint64 pageSize = 0;
    qint64 startEvery = 0;
    qint64 failingFrom = -1;
    int inFlight = 0;
    int mostInFlight = 0;
    QList<QJsonArray> parts;

    static QJsonObject row(qint64 k)
    {
        return QJsonObject{{QStringLiteral("k"), k}, {QStringLiteral("id"), QString::number(k)}};
    }

    QCoro::Task<RowPage> read(KeyRange range, bool counted)
    {
        const qint64 from =
            range.from ? range.from->value(QStringLiteral("k")).toInteger() + (range.fromIncluded ? 0 : 1)
                       : 0;
        const qint64 before = range.before ? range.before->value(QStringLiteral("k")).toInteger() : total;
        ++inFlight;
        mostInFlight = std::max(mostInFlight, inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(range.from ? 5 + (total - from) / pageSize : 0));
        --inFlight;
        if (from == failingFrom)
            throw std::runtime_error("range refused");
        RowPage page{{}, counted ? std::max<qint64>(0, before - from) : -1, 200};
        for (qint64 k = from; k < std::min(before, from + pageSize); ++k)
            page.rows.append(row(k));
        co_return page;
    }

    QCoro::Task<QJsonArray> starts(QJsonObject after, qint64 pageRows)
    {
        const qint64 every = startEvery > 0 ? startEvery : pageRows;
        QJsonArray keys;
        for (qint64 k = after.value(QStringLiteral("k")).toInteger() + 1 + every; k < total; k += every)
            keys.append(row(k));
        co_return keys;
    }

    QJsonArray readAll()
    {
        hl::test::waitFor(hl::backend::readAllPagesByKey(
            [this](KeyRange range, bool counted) { return read(std::move(range), counted); },
            [this](QJsonObject after, qint64 pageRows) { return starts(std::move(after), pageRows); },
            [this](QJsonArray rows) { parts << rows; }));
        QJsonArray rows;
        for (const QJsonArray &part : std::as_const(parts))
            for (const QJsonValue &row : part)
                rows.append(row);
        return rows;
    }
};

QStringList numbers(qint64 count)
{
    QStringList values;
    for (qint64 value = 0; value < count; ++value)
        values << QString::number(value);
    return values;
}

QStringList firstColumn(const QList<QStringList> &rows)
{
    QStringList values;
    for (const QStringList &row : rows)
        values << row.value(0);
    return values;
}

} // namespace

class AllRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LocalBackend::instance().setMaxRows(testRowCap); }
    void cleanupTestCase() { LocalBackend::instance().setMaxRows(0); }

    void init()
    {
        LocalBackend::instance().reset();
        m_alice = hl::test::createMember(QStringLiteral("alice"));
    }

    void plainReadStopsAtTheCap()
    {
        insertNotes(testRowCap + 3);
        const auto client = signedInClient();
        const QJsonArray rows = hl::test::waitFor(client->from(QStringLiteral("notes")).select().execute());
        QCOMPARE(rows.size(), int(testRowCap));
    }

    // Every row once, in the asked order, however the count falls against the page size; rows
    // tied on the order column are told apart by the key.
    void pagedReadGetsEveryRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("fewer than a page") << int(testRowCap - 1);
        QTest::newRow("one full page") << int(testRowCap);
        QTest::newRow("one more than a page") << int(testRowCap + 1);
        QTest::newRow("three full pages") << int(3 * testRowCap);
        QTest::newRow("three pages and a bit") << int(3 * testRowCap + 2);
    }
    void pagedReadGetsEveryRow()
    {
        QFETCH(int, count);
        insertNotes(count);
        const auto client = signedInClient();
        const QJsonArray rows = hl::test::waitFor(hl::backend::readAllRows(client->from(QStringLiteral("notes"))
                                                                               .select(QStringLiteral("id"))
                                                                               .order(QStringLiteral("created_at"))
                                                                               .order(QStringLiteral("id"))));
        QCOMPARE(idsOfRows(rows), expectedIds());
    }

    // The pages after the first are read several at a time, and their rows still come in order when
    // later pages answer first.
    void furtherPagesAreReadSideBySideInOrder()
    {
        FakePages pages{.total = 50, .pageSize = 4};
        const QJsonArray rows = hl::test::waitFor(hl::backend::readAllPages(
            [&pages](qint64 offset, std::optional<qint64> limit, bool counted) {
                return pages.read(offset, limit, counted);
            }));
        QCOMPARE(idsOfRows(rows), numbers(50));
        QVERIFY2(pages.mostInFlight > 1, "the pages were read one after the other");
        QCOMPARE(pages.inFlight, 0);
    }

    // One refused page fails the whole read, once every page in flight is back.
    void aRefusedPageFailsTheRead()
    {
        FakePages pages{.total = 50, .pageSize = 4, .failingOffset = 8};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 hl::test::waitFor(hl::backend::readAllPages(
                                     [&pages](qint64 offset, std::optional<qint64> limit, bool counted) {
                                         return pages.read(offset, limit, counted);
                                     })));
        QCOMPARE(pages.inFlight, 0);
    }

    // A read by key ranges against the gateway: every row once and in order, also where rows tie on
    // the order column across the ends of pages (all of them here), and however the count falls.
    void keyRangeReadGetsEveryRow_data() { pagedReadGetsEveryRow_data(); }
    void keyRangeReadGetsEveryRow()
    {
        QFETCH(int, count);
        insertNotes(count);
        const auto client = signedInClient();
        QJsonArray rows;
        hl::test::waitFor(hl::backend::readAllRowsByKey(
            client->from(QStringLiteral("notes")).select(QStringLiteral("id, created_at")),
            hl::backend::KeyOrder{.column = QStringLiteral("created_at"), .tie = QStringLiteral("id")},
            &pageStartsOfNotes, [&rows](const QJsonArray &part) {
                for (const QJsonValue &row : part)
                    rows.append(row);
            }));
        QCOMPARE(idsOfRows(rows), expectedIds());
    }

    // The ranges after the first page are read several at a time, and their rows still come in order
    // when later ranges answer first.
    void keyRangesAreReadSideBySideInOrder()
    {
        FakeKeyedRows rows{.total = 50, .pageSize = 4};
        QCOMPARE(idsOfRows(rows.readAll()), numbers(50));
        QVERIFY2(rows.mostInFlight > 1, "the ranges were read one after the other");
        QCOMPARE(rows.inFlight, 0);
        QCOMPARE(rows.parts.size(), 13);
    }

    // A range that holds more rows than one answer (rows added since its start was found, or a cap
    // lower than the page) is read on from its last row.
    void aRangeLongerThanAnAnswerIsReadOn()
    {
        FakeKeyedRows rows{.total = 50, .pageSize = 4, .startEvery = 10};
        QCOMPARE(idsOfRows(rows.readAll()), numbers(50));
    }

    // One refused range fails the whole read, once every range in flight is back, and nothing after
    // it is handed on.
    void aRefusedRangeFailsTheRead()
    {
        FakeKeyedRows rows{.total = 50, .pageSize = 4, .failingFrom = 12};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, rows.readAll());
        QCOMPARE(rows.inFlight, 0);
        QCOMPARE(rows.parts.size(), 3);
    }

    // The list a live query shows first (the board, the calendar) is read whole, too.
    void liveListShowsEveryRow()
    {
        const int count = int(2 * testRowCap + 3);
        insertNotes(count);
        RealtimeClient realtime(LocalBackend::instance().url(), LocalBackend::instance().anonKey());
        realtime.setAccessToken(LocalBackend::instance().mintToken(m_alice));
        QNetworkAccessManager network;
        const std::unique_ptr<RealtimeStream> stream =
            StreamBuilder(realtime, &network, QStringLiteral("notes"), {QStringLiteral("id")})
                .eq(QStringLiteral("creator_id"), m_alice)
                .order(QStringLiteral("created_at"))
                .listen();
        QList<QStringList> shown;
        QStringList errors;
        QObject::connect(stream.get(), &RealtimeStream::rowsChanged,
                         [&shown](const QJsonArray &rows) { shown << idsOfRows(rows); });
        QObject::connect(stream.get(), &RealtimeStream::errorOccurred,
                         [&errors](const QString &message) { errors << message; });
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() || !errors.isEmpty(), allRowsStreamWaitMs);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QStringList sortedShown = shown.first();
        QStringList sortedExpected = expectedIds();
        sortedShown.sort();
        sortedExpected.sort();
        QCOMPARE(sortedShown, sortedExpected);
    }

private:
    // Alice's notes, all made at the same moment, so that only the key orders them.
    void insertNotes(int count)
    {
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.notes (title, creator_id, created_at) "
                           "select 'note ' || g, $1, '2026-01-01T00:00:00Z' from generate_series(1, $2::int) g"),
            {m_alice, count});
    }

    // Where each page after `after` begins, `pageRows` rows a page, as the database has it.
    static QCoro::Task<QJsonArray> pageStartsOfNotes(QJsonObject after, qint64 pageRows)
    {
        const QList<QStringList> starts = LocalBackend::instance().sql(
            QStringLiteral(
                "select to_json(created_at) #>> '{}', id::text from ("
                "  select created_at, id, row_number() over (order by created_at, id) as position "
                "  from public.notes where (created_at, id) > ($1::timestamptz, $2::uuid)) s "
                "where position > $3::int and (position - 1) % $3::int = 0 order by created_at, id"),
            {after.value(QStringLiteral("created_at")).toString(),
             after.value(QStringLiteral("id")).toString(), pageRows});
        QJsonArray keys;
        for (const QStringList &start : starts)
            keys.append(QJsonObject{{QStringLiteral("created_at"), start.value(0)},
                                    {QStringLiteral("id"), start.value(1)}});
        co_return keys;
    }

    QStringList expectedIds()
    {
        return firstColumn(
            LocalBackend::instance().sql(QStringLiteral("select id::text from public.notes order by created_at, id")));
    }

    std::unique_ptr<SupabaseClient> signedInClient()
    {
        auto client = std::make_unique<SupabaseClient>(LocalBackend::instance().url(),
                                                       LocalBackend::instance().anonKey(),
                                                       std::make_unique<hl::MemorySecretStore>());
        hl::test::waitFor(
            client->auth().signInWithPassword(QStringLiteral("alice@example.com"), QStringLiteral("password123")));
        return client;
    }

    QString m_alice;
};

HL_REGISTER_TEST(AllRowsTest);
#include "tst_all_rows.moc"
