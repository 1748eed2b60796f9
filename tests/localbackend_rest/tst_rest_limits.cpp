// The limits a hosted project puts on REST callers: at most 1,000 rows per read (the rest cut without
// an error, Content-Range telling the range), and each role's statement time-out.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

#include <utility>

using hl::test::LocalBackend;

namespace {

// One more than a hosted project's cap.
constexpr int limitsRowCount = 1001;

// Each object serves one kind of test. rest_log_rows returns whole rows and rest_log_notes bare
// texts, two shapes that are both cut. rest_slow_view sleeps a second, rest_writing_view gets its
// row from a function that writes, and rest_timeout_view tells which limit a GET runs under.
// "create or replace" lets the script run again on the same database.
const char *limitsSchema = R"sql(
create or replace view public.rest_log_view as select id, note from public.rest_log;
grant select on public.rest_log_view to anon, authenticated, service_role;
create or replace function public.rest_log_rows() returns setof public.rest_log
    language sql stable as 'select * from public.rest_log order by id';
create or replace function public.rest_log_notes() returns setof text
    language sql stable as 'select note from public.rest_log order by id';
create or replace function public.rest_statement_timeout() returns text
    language sql stable as $$select current_setting('statement_timeout')$$;
create or replace view public.rest_slow_view as select true as slept from pg_sleep(1);
create or replace view public.rest_writing_view as
    select true as written from public.rest_note('written by a read');
create or replace view public.rest_timeout_view as select current_setting('statement_timeout') as timeout;
grant select on public.rest_slow_view, public.rest_writing_view, public.rest_timeout_view
    to anon, authenticated, service_role;
)sql";

// The time limit a request runs under: anonymous, or as the holder of `token`.
QByteArray timeoutSeen(LocalBackend &backend, const QString &token = {})
{
    // The function returns text, so the body is a JSON string with its quotes, "3s" for example,
    // and callers compare with the quotes included.
    return backend.request("POST", QStringLiteral("/rest/v1/rpc/rest_statement_timeout"), "{}", token).body;
}

// A role's limit changed with ALTER ROLE reaches requests within a moment: the gateway reads it from
// the catalog again once a second.
bool timeoutBecomes(LocalBackend &backend, const QByteArray &timeout, const QString &token = {})
{
    // Asks again and again for up to five seconds, which leaves room for several of the
    // once-a-second readings, and returns false if the limit never shows. The value must be
    // spelled as PostgreSQL prints it: a limit set as 1000ms is shown as 1s, so waiting for
    // "1000ms" would fail.
    return QTest::qWaitFor([&] { return timeoutSeen(backend, token) == '"' + timeout + '"'; }, 5000);
}

// Sets the anonymous role's limit for one test and puts it back after, waiting each time until
// requests run under it.
[[nodiscard]] auto anonTimeoutFor(LocalBackend &backend, const QString &timeout)
{
    // ALTER ROLE takes no bound parameters, so the value is put into the text.
    backend.sql(QStringLiteral("alter role anon set statement_timeout = '%1'").arg(timeout));
    const bool seen = timeoutBecomes(backend, timeout.toUtf8());
    // The caller must keep the pair in a named variable, since the guard inside restores the limit
    // as soon as it is destroyed. It is returned even when the wait failed, so a test that stops
    // there still puts the limit back.
    return std::make_pair(seen, qScopeGuard([&backend] {
                              // 3s is the limit the other tests expect for this role, so a failed
                              // return would upset those that run later. It can only be warned
                              // about, as a guard can't fail the test.
                              backend.sql(QStringLiteral("alter role anon set statement_timeout = '3s'"));
                              if (!timeoutBecomes(backend, "3s"))
                                  qWarning("the anonymous role's limit did not come back to 3s");
                          }));
}

} // namespace

class RestLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsAreCut_data();
    void readsAreCut();
    void setOfValuesIsCut();
    void setOfValuesIsPaged_data();
    void setOfValuesIsPaged();
    void rolesCarryTheirTimeOut_data();
    void rolesCarryTheirTimeOut();
    void statementPastTheTimeOutFails();
    void readPastTheTimeOutFails();
    void databaseTimeOutComesFirst();
    void readCannotWrite();

private:
    // Kept from initTestCase() for the id of alice, for whom the signed-in requests mint their
    // tokens.
    hl::test::RestTestData m_data;
};

void RestLimitsTest::initTestCase()
{
    auto &backend = LocalBackend::instance();
    m_data = hl::test::RestTestData::prepare(backend);
    backend.sql(QString::fromUtf8(limitsSchema));
    // Gives the notes n1 to n1001. The tests also count on ids running from 1 in step with them,
    // so that row 1001 has id 1001 and note "n1001".
    backend.sql(QStringLiteral(
                    "insert into public.rest_log (note) select 'n' || g from generate_series(1, $1::int) g"),
                {limitsRowCount});
}

void RestLimitsTest::readsAreCut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("range");
    // An empty range or prefer means that the header isn't sent at all.
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstId");

    // Without an order the first id would be left to the database, and the firstId column would
    // prove nothing.
    const QString table = QStringLiteral("/rest/v1/rest_log?select=id&order=id");
    // No count was asked for, so the total is "*" and the status a plain 200: nothing but the
    // range hints that row 1001 was left out.
    QTest::newRow("table") << table << QByteArray() << QByteArray() << 200 << QByteArray("0-999/*") << 1000
                           << 1;
    // With the total known, 1000 rows of 1001 are a part and not the whole, hence 206.
    QTest::newRow("table, counted: 206 with the total")
        << table << QByteArray() << QByteArray("count=exact") << 206 << QByteArray("0-999/1001") << 1000 << 1;
    QTest::newRow("view") << QStringLiteral("/rest/v1/rest_log_view?select=id&order=id") << QByteArray()
                          << QByteArray() << 200 << QByteArray("0-999/*") << 1000 << 1;
    // No order is given in the request; the function's own "order by id" puts id 1 first.
    QTest::newRow("set-returning function")
        << QStringLiteral("/rest/v1/rpc/rest_log_rows?select=id") << QByteArray() << QByteArray("count=exact")
        << 206 << QByteArray("0-999/1001") << 1000 << 1;
    QTest::newRow("a larger limit is cut too") << table + QStringLiteral("&limit=5000") << QByteArray()
                                               << QByteArray() << 200 << QByteArray("0-999/*") << 1000 << 1;
    // The smaller of the limit and the cap wins: 10 against 1000 gives positions 0 to 9.
    QTest::newRow("a smaller limit is kept") << table + QStringLiteral("&limit=10") << QByteArray()
                                             << QByteArray() << 200 << QByteArray("0-9/*") << 10 << 1;
    // Positions count from 0 and ids from 1, so offset 1000 skips ids 1 to 1000 and leaves the
    // single row with id 1001. It is 206 again, being one row of 1001.
    QTest::newRow("the page after the cap")
        << table + QStringLiteral("&offset=1000") << QByteArray() << QByteArray("count=exact") << 206
        << QByteArray("1000-1000/1001") << 1 << 1001;
    // Positions 0 to 1500 would be 1501 rows; the cap applies to the header as it does to the
    // limit parameter.
    QTest::newRow("Range header past the cap")
        << table << QByteArray("0-1500") << QByteArray() << 200 << QByteArray("0-999/*") << 1000 << 1;
}

void RestLimitsTest::readsAreCut()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, rows);
    QFETCH(int, firstId);

    LocalBackend::Headers headers;
    if (!range.isEmpty())
        headers.append({"Range", range});
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer});
    const auto reply = LocalBackend::instance().request("GET", path, {}, {}, headers);
    QVERIFY2(reply.status == status, reply.body.constData());
    QCOMPARE(reply.header("Content-Range"), contentRange);
    const QJsonArray array = reply.json().array();
    // Checked before the first element is read, so an empty reply fails on its size and not on a
    // misleading id.
    QCOMPARE(array.size(), rows);
    QCOMPARE(array.first().toObject().value(QStringLiteral("id")).toInt(), firstId);
}

void RestLimitsTest::setOfValuesIsCut()
{
    const auto reply =
        LocalBackend::instance().request("POST", QStringLiteral("/rest/v1/rpc/rest_log_notes"), "{}");
    // A set of texts comes as an array of plain strings, not of row objects, and has to be cut at
    // the same 1000.
    QVERIFY2(reply.status == 200, reply.body.constData());
    QCOMPARE(reply.json().array().size(), 1000);
}

void RestLimitsTest::setOfValuesIsPaged_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QStringList>("values"); // the first and the last

    QTest::newRow("first page, counted") << QString() << QByteArray("count=exact") << 206
                                         << QByteArray("0-999/1001") << QStringList{"n1", "n1000"};
    // Only one value is left after the first thousand, so it is both the first and the last.
    QTest::newRow("the page after the cap")
        << QStringLiteral("?offset=1000") << QByteArray("count=exact") << 206 << QByteArray("1000-1000/1001")
        << QStringList{"n1001", "n1001"};
    // Offset 3 skips n1 to n3 and limit 2 takes n4 and n5, which are positions 3 and 4.
    QTest::newRow("a limit and an offset") << QStringLiteral("?limit=2&offset=3") << QByteArray() << 200
                                           << QByteArray("3-4/*") << QStringList{"n4", "n5"};
}

// A long set of values is read page by page, as a table is: limit, offset and a count apply.
void RestLimitsTest::setOfValuesIsPaged()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QStringList, values);

    LocalBackend::Headers headers;
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer});
    const QString path = QStringLiteral("/rest/v1/rpc/rest_log_notes") + query;
    // Paging travels in the URL while the body carries the function's arguments, an empty object
    // as it takes none.
    const auto reply = LocalBackend::instance().request("POST", path, "{}", {}, headers);
    QVERIFY2(reply.status == status, reply.body.constData());
    QCOMPARE(reply.header("Content-Range"), contentRange);
    const QJsonArray array = reply.json().array();
    // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping and
    // would split the macro's arguments at the comma inside them.
    QCOMPARE((QStringList{array.first().toString(), array.last().toString()}), values);
}

void RestLimitsTest::rolesCarryTheirTimeOut_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("timeout");
    QTest::newRow("anon") << false << QStringLiteral("3s");
    QTest::newRow("authenticated") << true << QStringLiteral("8s");
}

void RestLimitsTest::rolesCarryTheirTimeOut()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, timeout);
    auto &backend = LocalBackend::instance();
    // An empty token means that the request goes out as the anonymous role.
    const QString token = signedIn ? backend.mintToken(m_data.alice) : QString();
    // The first request of a role may read its limit from the catalog, the next ones use the value
    // it read; each role keeps its own, whichever was asked last.
    for (int round = 0; round < 2; ++round) {
        // Each round asks for this row's role and then for the other one. In the "anon" row the
        // answers must be 3s, 8s, 3s, 8s, so the second round shows that neither role picked up
        // the limit of the one asked just before.
        QCOMPARE(timeoutSeen(backend, token), '"' + timeout.toUtf8() + '"');
        QCOMPARE(timeoutSeen(backend, signedIn ? QString() : backend.mintToken(m_data.alice)),
                 QByteArray(signedIn ? "\"3s\"" : "\"8s\""));
    }
}

void RestLimitsTest::statementPastTheTimeOutFails()
{
    // The role's own setting decides: lowered here to keep the test short.
    auto &backend = LocalBackend::instance();
    // `restore` is never read, but it has to live to the end of the test: destroying it puts the
    // limit back, also when a check returns early.
    const auto [lowered, restore] = anonTimeoutFor(backend, QStringLiteral("200ms"));
    QVERIFY(lowered);

    const auto slow = backend.request("POST", QStringLiteral("/rest/v1/rpc/rest_slow"), R"({"seconds": 5})");
    // The sleep of 5 seconds runs into the 200ms limit. 57014 is PostgreSQL's code for a cancelled
    // query, and the caller gets it together with the database's own message.
    QCOMPARE(slow.status, 500);
    const QJsonObject error = slow.json().object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), QStringLiteral("57014"));
    QCOMPARE(error.value(QStringLiteral("message")).toString(),
             QStringLiteral("canceling statement due to statement timeout"));

    // A signed-in caller keeps its own, longer limit.
    const auto signedIn = backend.request("POST", QStringLiteral("/rest/v1/rpc/rest_slow"),
                                          R"({"seconds": 0.4})", backend.mintToken(m_data.alice));
    // 0.4 seconds is twice the lowered anonymous limit and far below the 8s of signed-in callers,
    // so success shows that the change stayed with the one role.
    QCOMPARE(signedIn.status, 204);
}

void RestLimitsTest::readPastTheTimeOutFails()
{
    // A plain read carries the role's limit as a function call does.
    auto &backend = LocalBackend::instance();
    const auto [lowered, restore] = anonTimeoutFor(backend, QStringLiteral("200ms"));
    QVERIFY(lowered);

    // The view sleeps for one second, five times the limit, so the read can't finish in time.
    const auto slow = backend.request("GET", QStringLiteral("/rest/v1/rest_slow_view"));
    QCOMPARE(slow.status, 500);
    QCOMPARE(slow.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("57014"));
}

void RestLimitsTest::databaseTimeOutComesFirst()
{
    // A value set for the role in this database wins over the one for every database, whatever else
    // the role has set beside it.
    auto &backend = LocalBackend::instance();
    // Set before the time-out, so that the role's settings in this database hold another entry
    // too; picking the time-out out of them must go by name and not by position.
    backend.sql(QStringLiteral("alter role anon in database postgres set work_mem = '8MB'"));
    backend.sql(QStringLiteral("alter role anon in database postgres set statement_timeout = '5s'"));
    // "reset all" clears both settings made for this database, after which the role's general 3s
    // applies again. The guard waits for that, so that the next test doesn't start under 5s.
    const auto restore = qScopeGuard([&backend] {
        backend.sql(QStringLiteral("alter role anon in database postgres reset all"));
        if (!timeoutBecomes(backend, "3s"))
            qWarning("the anonymous role's limit did not come back to 3s");
    });
    // The wait asks through a function call; the read that follows shows that a GET on a view runs
    // under the same value.
    QVERIFY(timeoutBecomes(backend, "5s"));

    const auto reply = backend.request("GET", QStringLiteral("/rest/v1/rest_timeout_view?select=timeout"));
    QVERIFY2(reply.status == 200, reply.body.constData());
    QCOMPARE(reply.body, QByteArray(R"([{"timeout":"5s"}])"));
    const auto signedIn = backend.request("GET", QStringLiteral("/rest/v1/rest_timeout_view?select=timeout"),
                                          {}, backend.mintToken(m_data.alice));
    // The override names only the anonymous role, so a signed-in caller still sees 8s.
    QCOMPARE(signedIn.body, QByteArray(R"([{"timeout":"8s"}])"));
}

void RestLimitsTest::readCannotWrite()
{
    // A read runs read-only: a view whose rows come from a function that writes is refused, and
    // nothing is written.
    auto &backend = LocalBackend::instance();
    const auto reply = backend.request("GET", QStringLiteral("/rest/v1/rest_writing_view"));
    // 25006 is PostgreSQL's code for a write inside a read-only transaction, and it reaches the
    // caller as 405, method not allowed.
    QCOMPARE(reply.status, 405);
    QCOMPARE(reply.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("25006"));
    // The error alone wouldn't show that no row was kept, so the log is searched for the text that
    // only this view writes.
    QCOMPARE(backend.sqlValue(
                 QStringLiteral("select count(*) from public.rest_log where note = 'written by a read'")),
             QStringLiteral("0"));
}

HL_REGISTER_TEST(RestLimitsTest);
#include "tst_rest_limits.moc"
