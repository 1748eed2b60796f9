// Writing through /rest/v1: insert (single, bulk, columns, missing=default), upsert, update and
// delete with filters, the Prefer variants, and that a refused or failed request writes nothing.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::test::LocalBackend;

// Sends write requests to the REST gateway and then looks into the tables with plain SQL, so a
// test checks both the answer and what was really stored. The tests with a _data() function read
// their cases from it: a case holds the request, the expected answer and often a number of rows.
// Requests go through send(), and count() asks the database about rest_books without passing
// through the REST layer. init() puts the tables back to the same seed before a case runs, which
// is why cases can name fixed ids and absolute row counts.
class RestWriteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void insertAnswers_data();
    void insertAnswers();
    void bulkInsertFillsMissingKeys_data();
    void bulkInsertFillsMissingKeys();
    void insertRepresentationCarriesEmbeds();
    void upsert_data();
    void upsert();
    void updateAndDelete_data();
    void updateAndDelete();
    void refusedWritesLeaveNoTrace_data();
    void refusedWritesLeaveNoTrace();

private:
    // Both header arguments default to empty, which means the header is not sent.
    hl::test::HttpReply send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                             const QByteArray &prefer = {}, const QByteArray &accept = {});
    QString count(const QString &where);
};

void RestWriteTest::initTestCase()
{
    // Runs once, ahead of the first init(). The seed rows are not its job: init() puts them in for
    // every case.
    hl::test::RestTestData::prepare(LocalBackend::instance());
}

void RestWriteTest::init()
{
    // Qt Test calls init() before every data row, not just once per test function. The reset must
    // come before the seeding, or rows written by the case before would still count.
    auto &backend = LocalBackend::instance();
    backend.reset();
    hl::test::RestTestData::seedLibrary(backend);
}

hl::test::HttpReply RestWriteTest::send(const QByteArray &method, const QString &pathAndQuery,
                                        const QByteArray &body, const QByteArray &prefer,
                                        const QByteArray &accept)
{
    LocalBackend::Headers headers;
    // An empty value leaves the header out instead of sending it blank, so a case without Prefer
    // shows what the backend does by default.
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer});
    if (!accept.isEmpty())
        headers.append({"Accept", accept});
    // Service key: these tables have no policies; the policy tests use user tokens.
    return LocalBackend::instance().request(method, pathAndQuery, body, LocalBackend::instance().serviceKey(),
                                            headers);
}

QString RestWriteTest::count(const QString &where)
{
    // The condition is pasted into the statement as it is, so it has to be valid SQL by itself;
    // "true" counts the whole table. The number comes back as text, and callers compare it as text
    // or convert it.
    return LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.rest_books where ") +
                                             where);
}

void RestWriteTest::insertAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("expected"); // the answer, or empty for no body

    const QByteArray one = R"({"title":"New","year":2020})";
    QTest::newRow("minimal: 201, no body")
        << one << QByteArray() << QByteArray() << 201 << QByteArray("*/*") << QByteArray();
    // The body names no tags, so the [] in the answer is the column's default, read back from the
    // stored row.
    QTest::newRow("representation: an array even for one")
        << one << QByteArray("return=representation") << QByteArray() << 201 << QByteArray("*/*")
        << QByteArray(R"([{"title":"New","year":2020,"tags":[]}])");
    // The same request as above with the singular media type in Accept: the answer is the bare
    // object, without the array around it.
    QTest::newRow("representation, singular: the object")
        << one << QByteArray("return=representation") << QByteArray("application/vnd.pgrst.object+json")
        << 201 << QByteArray("*/*") << QByteArray(R"({"title":"New","year":2020,"tags":[]})");
    QTest::newRow("count of inserted rows")
        << QByteArray(R"([{"title":"A"},{"title":"B"}])") << QByteArray("return=minimal,count=exact")
        << QByteArray() << 201 << QByteArray("*/2") << QByteArray();
    // Still a 201, with an empty array as the representation. The expected text "[]" is not an
    // empty byte array, so the test compares it as JSON instead of asking for a missing body.
    QTest::newRow("empty array inserts nothing")
        << QByteArray("[]") << QByteArray("return=representation") << QByteArray() << 201 << QByteArray("*/*")
        << QByteArray("[]");
}

void RestWriteTest::insertAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, expected);

    const QString before = count(QStringLiteral("true"));
    // The select list holds the answer to the three columns that the expected JSON spells out.
    const auto reply =
        send("POST", QStringLiteral("/rest/v1/rest_books?select=title,year,tags"), body, prefer, accept);
    // The reply's body is the failure message, so the error the backend gave shows up in the test
    // log.
    QVERIFY2(reply.status == status, reply.body.constData());
    QCOMPARE(reply.header("Content-Range"), contentRange);
    // Comparing parsed documents makes key order and spacing irrelevant; a minimal answer has to
    // have no bytes at all.
    if (expected.isEmpty())
        QVERIFY(reply.body.isEmpty());
    else
        QCOMPARE(reply.json(), QJsonDocument::fromJson(expected));
    // How much the table must grow: the length of an array body, or 1 for a single object. The
    // two-row body gives 2 and "[]" gives 0, so the same check covers the case that inserts
    // nothing.
    const int inserted = body.startsWith('[') ? int(QJsonDocument::fromJson(body).array().size()) : 1;
    QCOMPARE(count(QStringLiteral("true")).toInt(), before.toInt() + inserted);
}

void RestWriteTest::bulkInsertFillsMissingKeys_data()
{
    QTest::addColumn<QByteArray>("prefer");
    // Only read when the insert succeeds; the refused case leaves it empty.
    QTest::addColumn<QString>("tagsOfSecond");
    QTest::addColumn<int>("status");

    // `columns` names the union of keys; a row without `tags` gets NULL (refused: NOT NULL), or
    // with missing=default the column default.
    QTest::newRow("absent keys are NULL") << QByteArray("return=representation") << QString() << 400;
    // "{}" is how PostgreSQL writes an empty array as text.
    QTest::newRow("missing=default") << QByteArray("return=representation,missing=default")
                                     << QStringLiteral("{}") << 201;
}

void RestWriteTest::bulkInsertFillsMissingKeys()
{
    QFETCH(QByteArray, prefer);
    QFETCH(QString, tagsOfSecond);
    QFETCH(int, status);

    // The two rows have different keys: the first lacks year, the second lacks tags. Without the
    // columns parameter such a body is refused with PGRST102, as a case of
    // refusedWritesLeaveNoTrace shows.
    const QByteArray body = R"([{"title":"A","tags":["x"]},{"title":"B","year":1}])";
    const auto reply =
        send("POST", QStringLiteral("/rest/v1/rest_books?columns=%22title%22,%22tags%22,%22year%22"), body,
             prefer);
    QVERIFY2(reply.status == status, reply.body.constData());
    // 23502 is PostgreSQL's code for a NOT NULL violation. Row A is valid by itself, so finding
    // neither A nor B shows that the rows are inserted together or not at all.
    if (status != 201) {
        QCOMPARE(reply.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("23502"));
        QCOMPARE(count(QStringLiteral("title in ('A', 'B')")), QStringLiteral("0"));
        return;
    }
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select tags::text from public.rest_books where title = 'B'")),
             tagsOfSecond);
    // The default may only fill what is missing: the tags that row A did send must survive.
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select tags::text from public.rest_books where title = 'A'")),
             QStringLiteral("{x}"));
}

void RestWriteTest::insertRepresentationCarriesEmbeds()
{
    // The part "book:book_id(title)" follows the foreign key in book_id to the book and puts it in
    // the answer under the name book. The inserted row holds just the key 1; the title Dune comes
    // from the seeded book.
    const auto reply =
        send("POST", QStringLiteral("/rest/v1/rest_reviews?select=stars,book:book_id(title)"),
             R"({"book_id":1,"stars":2})", "return=representation", "application/vnd.pgrst.object+json");
    QVERIFY2(reply.status == 201, reply.body.constData());
    QCOMPARE(reply.json(), QJsonDocument::fromJson(R"({"stars":2,"book":{"title":"Dune"}})"));
}

void RestWriteTest::upsert_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QString>("annBorn");
    // Rows in rest_authors after the request. The seed has three, so 3 means nothing was added and
    // 4 means one new author.
    QTest::addColumn<int>("authors");

    // With no on_conflict the primary key decides. Ann's id exists, so her row is changed; Dee's
    // id is new, so she is added: 3 + 1 = 4.
    QTest::newRow("merge on the primary key")
        << QString()
        << QByteArray(R"([{"id":"00000000-0000-0000-0000-00000000000a","name":"Ann","born":"1921-03-04"},
                                       {"id":"00000000-0000-0000-0000-0000000000dd","name":"Dee","born":null}])")
        << QByteArray("resolution=merge-duplicates") << QStringLiteral("1921-03-04") << 4;
    // The body carries no id, so Ann can only be found through on_conflict=name. Her birth date
    // changes and the count stays at 3.
    QTest::newRow("merge on a unique column")
        << QStringLiteral("on_conflict=name") << QByteArray(R"({"name":"Ann","born":"1922-01-01"})")
        << QByteArray("resolution=merge-duplicates") << QStringLiteral("1922-01-01") << 3;
    // Ann exists, so her seeded date stays and the 1999 one is dropped, while Eve is still
    // inserted: 3 + 1 = 4. Eve has no born key, hence the columns list together with
    // missing=default.
    QTest::newRow("ignore duplicates")
        << QStringLiteral("on_conflict=name&columns=name,born")
        << QByteArray(R"([{"name":"Ann","born":"1999-01-01"},{"name":"Eve"}])")
        << QByteArray("resolution=ignore-duplicates,missing=default") << QStringLiteral("1920-01-02") << 4;
}

void RestWriteTest::upsert()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, prefer);
    QFETCH(QString, annBorn);
    QFETCH(int, authors);

    // With an empty query the path ends in a bare "?".
    const auto reply = send("POST", QStringLiteral("/rest/v1/rest_authors?") + query, body, prefer);
    // The status is 201 in each case, even when the request only changed a row that was already
    // there.
    QVERIFY2(reply.status == 201, reply.body.constData());
    auto &backend = LocalBackend::instance();
    QCOMPARE(
        backend.sqlValue(QStringLiteral("select born::text from public.rest_authors where name = 'Ann'")),
        annBorn);
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.rest_authors")).toInt(), authors);
}

void RestWriteTest::updateAndDelete_data()
{
    QTest::addColumn<QByteArray>("method");
    // One entry per parameter, unencoded; encodeQuery turns the list into the query string.
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("check");      // a condition over rest_books ...
    QTest::addColumn<QString>("checkCount"); // ... and how many rows meet it afterwards

    // Content-Range gives the first and last index of the changed rows, counted from zero: two
    // rows are "0-1", one is "0-0", three are "0-2". The part after the slash stays "*" unless a
    // count is asked for.
    QTest::newRow("update: minimal is 204")
        << QByteArray("PATCH") << QStringList{"year=lt.1970"} << QByteArray() << 204 << QByteArray("0-1/*")
        << QByteArray() << QStringLiteral("price = 1.5") << QStringLiteral("2");
    QTest::newRow("update: representation, ordered by the filter")
        << QByteArray("PATCH") << QStringList{"id=eq.1", "select=id,price"}
        << QByteArray("return=representation") << 200 << QByteArray("0-0/*")
        << QByteArray(R"([{"id":1,"price":1.5}])") << QStringLiteral("price = 1.5") << QStringLiteral("1");
    // The update sets the price to 1.5, so the row no longer meets price=gt.10. It must be in the
    // answer all the same, because the filter picks rows before the change.
    QTest::newRow("update: representation shows the rows as changed, not filtered again")
        << QByteArray("PATCH") << QStringList{"id=eq.2", "price=gt.10", "select=id,price"}
        << QByteArray("return=representation") << 200 << QByteArray("0-0/*")
        << QByteArray(R"([{"id":2,"price":1.5}])") << QStringLiteral("price = 1.5") << QStringLiteral("1");
    // The operator cs means "contains": it picks the rows whose tags array includes code.
    QTest::newRow("update: count") << QByteArray("PATCH") << QStringList{"tags=cs.{code}"}
                                   << QByteArray("count=exact") << 204 << QByteArray("0-2/3") << QByteArray()
                                   << QStringLiteral("price = 1.5") << QStringLiteral("3");
    QTest::newRow("update touching nothing is no error")
        << QByteArray("PATCH") << QStringList{"id=eq.404"} << QByteArray("return=representation") << 200
        << QByteArray("*/*") << QByteArray("[]") << QStringLiteral("price = 1.5") << QStringLiteral("0");
    // A delete reports no index range even when rows went; only the total can be filled in.
    QTest::newRow("delete: minimal is 204")
        << QByteArray("DELETE") << QStringList{"year=is.null"} << QByteArray() << 204 << QByteArray("*/*")
        << QByteArray() << QStringLiteral("year is null") << QStringLiteral("0");
    // The title holds a comma and parentheses, which would otherwise split or end the or=(...)
    // list, so it stands in double quotes. The order parameter fixes the sequence of the returned
    // ids, as the arrays are compared in order.
    QTest::newRow("delete: representation")
        << QByteArray("DELETE")
        << QStringList{"or=(id.eq.3,title.eq.\"Smith, J. (ed.)\")", "select=id", "order=id"}
        << QByteArray("return=representation,count=exact") << 200 << QByteArray("*/2")
        << QByteArray(R"([{"id":3},{"id":7}])") << QStringLiteral("id in (3, 7)") << QStringLiteral("0");
    // The condition "true" counts the whole table: the nine seeded books are still there.
    QTest::newRow("delete touching nothing")
        << QByteArray("DELETE") << QStringList{"id=eq.404"} << QByteArray() << 204 << QByteArray("*/*")
        << QByteArray() << QStringLiteral("true") << QStringLiteral("9");
}

void RestWriteTest::updateAndDelete()
{
    QFETCH(QByteArray, method);
    QFETCH(QStringList, query);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, expected);
    QFETCH(QString, check);
    QFETCH(QString, checkCount);

    // Every update writes the same price, so "price = 1.5" finds exactly the changed rows
    // afterwards. A delete is sent without a body.
    const QByteArray body = method == "PATCH" ? QByteArray(R"({"price":1.5})") : QByteArray();
    const auto reply =
        send(method, QStringLiteral("/rest/v1/rest_books?") + hl::test::encodeQuery(query), body, prefer);
    QVERIFY2(reply.status == status, reply.body.constData());
    QCOMPARE(reply.header("Content-Range"), contentRange);
    if (expected.isEmpty())
        QVERIFY(reply.body.isEmpty());
    else
        QCOMPARE(reply.json(), QJsonDocument::fromJson(expected));
    // Asks the database itself, so a right answer over wrong data still fails.
    QCOMPARE(count(check), checkCount);
}

void RestWriteTest::refusedWritesLeaveNoTrace_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    // Either a PGRST code of the REST layer or the five-character SQLSTATE that PostgreSQL raised.
    QTest::addColumn<QString>("code");

    const QString books = QStringLiteral("/rest/v1/rest_books");
    // The text stops after the comma, so the object is never closed.
    QTest::newRow("bad JSON") << QByteArray("POST") << books << QByteArray(R"({"title": "x",)")
                              << QByteArray() << QByteArray() << 400 << "PGRST102";
    QTest::newRow("empty body") << QByteArray("POST") << books << QByteArray() << QByteArray() << QByteArray()
                                << 400 << "PGRST102";
    // Without a columns parameter the rows of an array must share one set of keys; here only the
    // second has year.
    QTest::newRow("array rows with different keys")
        << QByteArray("POST") << books << QByteArray(R"([{"title":"a"},{"title":"b","year":1}])")
        << QByteArray() << QByteArray() << 400 << "PGRST102";
    QTest::newRow("unknown column") << QByteArray("POST") << books << QByteArray(R"({"title":"a","nope":1})")
                                    << QByteArray() << QByteArray() << 400 << "PGRST204";
    // The 4 is accepted on its own and the 9 breaks a check constraint (23514). The snapshot would
    // differ if the first review had stayed.
    QTest::newRow("second row breaks a constraint: the first is not kept")
        << QByteArray("POST") << QStringLiteral("/rest/v1/rest_reviews")
        << QByteArray(R"([{"book_id":1,"stars":4},{"book_id":1,"stars":9}])") << QByteArray() << QByteArray()
        << 400 << "23514";
    QTest::newRow("unique violation is 409")
        << QByteArray("POST") << QStringLiteral("/rest/v1/rest_authors") << QByteArray(R"({"name":"Ann"})")
        << QByteArray() << QByteArray() << 409 << "23505";
    QTest::newRow("foreign key violation is 409")
        << QByteArray("POST") << QStringLiteral("/rest/v1/rest_reviews")
        << QByteArray(R"({"book_id":404,"stars":1})") << QByteArray() << QByteArray() << 409 << "23503";
    // The filter matches two books, as the "0-1" range in updateAndDelete_data shows, but the
    // singular media type allows exactly one. A title left at "changed" would show in the
    // snapshot.
    QTest::newRow("singular update of two rows is rolled back")
        << QByteArray("PATCH") << books + QStringLiteral("?year=lt.1970")
        << QByteArray(R"({"title":"changed"})") << QByteArray("return=representation")
        << QByteArray("application/vnd.pgrst.object+json") << 406 << "PGRST116";
    // No Prefer header is sent, so the one-row rule has to hold even when the deleted rows are not
    // asked for.
    QTest::newRow("singular delete of nothing... and of many")
        << QByteArray("DELETE") << books + QStringLiteral("?year=gt.1900") << QByteArray() << QByteArray()
        << QByteArray("application/vnd.pgrst.object+json") << 406 << "PGRST116";
    QTest::newRow("update with an unknown column")
        << QByteArray("PATCH") << books + QStringLiteral("?id=eq.1") << QByteArray(R"({"nope":1})")
        << QByteArray() << QByteArray() << 400 << "PGRST204";
}

void RestWriteTest::refusedWritesLeaveNoTrace()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(QString, code);

    auto &backend = LocalBackend::instance();
    // One checksum per table that these requests aim at. Casting the whole row to text lets a
    // change in any column show, and sorting by that text keeps the checksum independent of the
    // order in which the rows are stored.
    const QString snapshot = QStringLiteral(
        "select md5(string_agg(t::text, ',' order by t::text)) from (select * from public.rest_books) t "
        "union all select md5(string_agg(r::text, ',' order by r::text)) from public.rest_reviews r "
        "union all select md5(string_agg(a::text, ',' order by a::text)) from public.rest_authors a");
    const auto before = backend.sql(snapshot);

    const auto reply = send(method, pathAndQuery, body, prefer, accept);
    QCOMPARE(reply.status, status);
    const QJsonObject error = reply.json().object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
    // The wording is left open; there just has to be some message beside the code.
    QVERIFY(!error.value(QStringLiteral("message")).toString().isEmpty());
    QCOMPARE(backend.sql(snapshot), before);
}

HL_REGISTER_TEST(RestWriteTest);
#include "tst_rest_write.moc"
