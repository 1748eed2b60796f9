// Reading through /rest/v1: the filter grammar, logic trees, JSON paths, order, paging and counts,
// singular answers and the errors of malformed requests.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

using hl::test::LocalBackend;

// Sends GET requests to the REST interface and compares status, headers and JSON with what the
// nine seeded books must give. The library is seeded once in initTestCase(), which is enough
// because the tests only read it; the one test that alters a table creates and drops its own.
// get() encodes a query and sends it without a token, while tests that spell out the URL
// themselves call the backend directly. Two tests look at statements being reused between
// requests, and there the order and the repetition of the reads are part of the check.
class RestReadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filters_data();
    void filters();
    void plusInTheQueryIsASpace();
    void order_data();
    void order();
    void paging_data();
    void paging();
    void readsOfOneShapeKeepTheirOwnValues();
    void readsFollowTheSchemaTheyAreBuiltFor();
    void columnsAliasesCastsAndJsonPaths();
    void singular_data();
    void singular();
    void acceptLists_data();
    void acceptLists();
    void malformedRequests_data();
    void malformedRequests();

private:
    hl::test::HttpReply get(const QStringList &query, const LocalBackend::Headers &headers = {});

    hl::test::RestTestData m_data;
};

void RestReadTest::initTestCase()
{
    auto &backend = LocalBackend::instance();
    m_data = hl::test::RestTestData::prepare(backend);
    hl::test::RestTestData::seedLibrary(backend);
}

// Each entry is one "key=value" pair in plain text, encoded here, so callers can write characters
// such as '+', '&' or quotes as they are. The empty token makes every such read a signed-out one.
hl::test::HttpReply RestReadTest::get(const QStringList &query, const LocalBackend::Headers &headers)
{
    return LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/rest_books?") + hl::test::encodeQuery(query), {}, {}, headers);
}

void RestReadTest::filters_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QStringList>("titles");

    // Several titles exist to be confused with each other: a pattern that takes '%' or '_' as a
    // wildcard also catches "1000 Days" or "snakeXcase". Others contain characters of the filter
    // grammar itself: commas, parentheses, dots, quotes, '&' and '+'.
    const QString dune = QStringLiteral("Dune");
    const QString war = QStringLiteral("War & Peace");
    const QString pure = QStringLiteral("100% Pure");
    const QString days = QStringLiteral("1000 Days");
    const QString snake = QStringLiteral("snake_case");
    const QString snakeX = QStringLiteral("snakeXcase");
    const QString smith = QStringLiteral("Smith, J. (ed.)");
    const QString hi = QStringLiteral("say \"hi\"");
    const QString cpp = QStringLiteral("C++ Primer");

    QTest::newRow("eq") << QStringList{"title=eq.Dune"} << QStringList{dune};
    QTest::newRow("neq leaves nulls out")
        << QStringList{"year=neq.1965", "year=lt.2000"} << QStringList{war, snake, snakeX};
    QTest::newRow("gt") << QStringList{"year=gt.2010"} << QStringList{hi, cpp};
    QTest::newRow("gte") << QStringList{"year=gte.2010"} << QStringList{smith, hi, cpp};
    QTest::newRow("lt") << QStringList{"year=lt.1965"} << QStringList{war};
    QTest::newRow("lte") << QStringList{"year=lte.1965"} << QStringList{dune, war};
    // The bounds are inclusive: "100% Pure" is from 2001 and stays in.
    QTest::newRow("repeated keys are ANDed")
        << QStringList{"year=gte.1990", "year=lte.2001"} << QStringList{pure, snake, snakeX};
    // The '*' stands for SQL's '%', which would otherwise have to be percent-encoded in a URL.
    QTest::newRow("like with *") << QStringList{"title=like.*Pure"} << QStringList{pure};
    QTest::newRow("ilike") << QStringList{"title=ilike.*DUNE*"} << QStringList{dune};
    // The doubled backslash is C++ spelling; the request carries one. If the '%' were not taken
    // literally, the pattern would read "100, then anything" and "1000 Days" would match too.
    QTest::newRow("like: escaped % is literal") << QStringList{"title=like.100\\%*"} << QStringList{pure};
    QTest::newRow("like: escaped _ is literal")
        << QStringList{"title=like.snake\\_case"} << QStringList{snake};
    QTest::newRow("like: _ matches any")
        << QStringList{"title=like.snake_case"} << QStringList{snake, snakeX};
    QTest::newRow("match") << QStringList{"title=match.^[0-9]+"} << QStringList{pure, days};
    // In the expression "\+" is a literal plus; the '^' anchors it to the start, and the
    // lower-case c finds "C++ Primer" because case is ignored.
    QTest::newRow("imatch") << QStringList{"title=imatch.^c\\+\\+"} << QStringList{cpp};
    QTest::newRow("is null") << QStringList{"year=is.null"} << QStringList{days};
    QTest::newRow("not is null") << QStringList{"year=not.is.null", "year=lt.1900"} << QStringList{war};
    QTest::newRow("is false on a comparison")
        << QStringList{"meta->>lang=is.null", "year=lt.2005"} << QStringList{pure, snake, snakeX};
    QTest::newRow("isdistinct keeps nulls")
        << QStringList{"year=isdistinct.1965", "year=not.gt.1900"} << QStringList{war};
    // Id 99 does not exist and is simply not found; it is no error.
    QTest::newRow("in") << QStringList{"id=in.(1,3,99)"} << QStringList{dune, pure};
    // Commas separate the elements and the parenthesis ends the list, so values that contain them
    // need double quotes. Inside the quotes a backslash escapes a quote; a plain word such as Dune
    // needs none.
    QTest::newRow("in: quoted elements with commas, parens, quotes")
        << QStringList{"title=in.(\"Smith, J. (ed.)\",\"say \\\"hi\\\"\",Dune)"}
        << QStringList{smith, hi, dune};
    // An empty list is a valid filter that matches no row, so the answer is 200 with an empty
    // array, not a parse error.
    QTest::newRow("in: empty list matches nothing") << QStringList{"title=in.()"} << QStringList{};
    QTest::newRow("not in") << QStringList{"id=not.in.(2,3,4,5,6,7,8,9)"} << QStringList{dune};
    // Contains: the row must have both tags, in any order, and may have more.
    QTest::newRow("cs on an array") << QStringList{"tags=cs.{classic,drama}"} << QStringList{war};
    // Contained by: no tag outside the list. An empty array satisfies that for any list, so books
    // without tags are found along with "1000 Days", while "War & Peace" drops out because it is
    // also tagged classic.
    QTest::newRow("cd on an array") << QStringList{"tags=cd.{drama}"} << QStringList{pure, days, smith, hi};
    QTest::newRow("ov on an array") << QStringList{"tags=ov.{scifi,drama}"} << QStringList{dune, war, days};
    QTest::newRow("cs on jsonb") << QStringList{"meta=cs.{\"lang\":\"ru\"}"} << QStringList{war};
    QTest::newRow("eq(any)") << QStringList{"year=eq(any).{1965,2001}"} << QStringList{dune, pure};
    QTest::newRow("like(any)") << QStringList{"title=like(any).{D*,W*}"} << QStringList{dune, war};
    QTest::newRow("full-text search") << QStringList{"title=fts.peace"} << QStringList{war};
    // The parentheses name the text search configuration. The quotes are part of the search syntax
    // and ask for the words next to each other; the '&' in the title is not a word and does not
    // come between them.
    QTest::newRow("web search syntax")
        << QStringList{"title=wfts(english).\"war peace\""} << QStringList{war};
    // Outside a list or a logic tree nothing has to be separated, so everything after "eq." is the
    // value and needs no quoting.
    QTest::newRow("top-level value is literal: commas, parens, dots")
        << QStringList{"title=eq.Smith, J. (ed.)"} << QStringList{smith};
    // For the same reason quotes are ordinary characters here. In a list or a tree they would
    // delimit the value instead.
    QTest::newRow("top-level value keeps its quotes")
        << QStringList{"title=eq.say \"hi\""} << QStringList{hi};
    QTest::newRow("plus sign encoded") << QStringList{"title=eq.C++ Primer"} << QStringList{cpp};
    QTest::newRow("json path ->>") << QStringList{"meta->>lang=eq.ko"} << QStringList{days};
    // A number in a path is an index into a JSON array, counted from 0. The final ->> yields text,
    // so 412 is compared as a string.
    QTest::newRow("json path into an array") << QStringList{"meta->pages->0->>n=eq.412"} << QStringList{dune};
    // With -> the left side is still JSON, so the value must be JSON too: the quotes make it the
    // JSON string "ru". With ->>, as two rows above, the bare word is right.
    QTest::newRow("json path -> compares json") << QStringList{"meta->lang=eq.\"ru\""} << QStringList{war};
    QTest::newRow("or") << QStringList{"or=(year.lt.1900,title.eq.Dune)"} << QStringList{war, dune};
    // In a tree the comma and the parenthesis have a meaning, so this title needs quotes here,
    // unlike in the top-level filter above.
    QTest::newRow("or: quoted value with comma, parens, dot")
        << QStringList{"or=(title.eq.\"Smith, J. (ed.)\",title.eq.Dune)"} << QStringList{smith, dune};
    QTest::newRow("or: quoted pattern with % and parens")
        << QStringList{"or=(title.ilike.\"%(ed.)%\",meta->>note.ilike.\"%(beta)%\")"}
        << QStringList{smith, dune};
    // Two levels of nesting: the list's closing parenthesis must not end the tree, and the escaped
    // quotes must not end the element.
    QTest::newRow("or: in list with escaped quote")
        << QStringList{"or=(title.in.(\"say \\\"hi\\\"\",\"War & Peace\"),year.eq.0)"}
        << QStringList{hi, war};
    QTest::newRow("or: nested and") << QStringList{"or=(year.lt.1900,and(year.gte.1960,year.lte.1970))"}
                                    << QStringList{war, dune};
    // "1000 Days" meets year.is.null, yet the second filter removes it: comparing a null year
    // gives null, and "not" leaves it null, which is not true.
    QTest::newRow("or: negated member")
        << QStringList{"or=(title.not.like.*a*,year.is.null)", "year=not.gt.2005"} << QStringList{dune, pure};
    QTest::newRow("not.or") << QStringList{"not.or=(year.is.null,year.lt.2005)"}
                            << QStringList{smith, hi, cpp};
    // "snakeXcase" gets in through its year, since its price is only 1; "C++ Primer" gets in
    // through its price, since it is newer than 1999.
    QTest::newRow("and with or inside")
        << QStringList{"and=(tags.cs.{code},or(year.lt.1999,price.gt.10))"} << QStringList{snakeX, cpp};
    QTest::newRow("or and plain filter are ANDed")
        << QStringList{"or=(year.lt.1900,year.gt.2010)", "price=gt.10"} << QStringList{war, cpp};
    // Years inside 1900 to 2010 are excluded, so the book of 2010 itself is missing from the
    // result while the one of 2011 is there.
    QTest::newRow("not.and") << QStringList{"not.and=(year.gte.1900,year.lte.2010)", "year=not.is.null"}
                             << QStringList{war, hi, cpp};
}

void RestReadTest::filters()
{
    QFETCH(QStringList, query);
    QFETCH(QStringList, titles);

    const auto reply = get(QStringList{"select=title"} + query);
    QVERIFY2(reply.status == 200, reply.body.constData());
    QStringList actual = hl::test::valuesOf(reply.json().array(), QStringLiteral("title"));
    // The request names no order, so the database may return the rows in any; both sides are
    // sorted to compare them as sets.
    actual.sort();
    titles.sort();
    QCOMPARE(actual, titles);
}

void RestReadTest::plusInTheQueryIsASpace()
{
    // Form encoding: a raw '+' is a space, '%2B' a plus.
    auto &backend = LocalBackend::instance();
    // Written out in full because get() would encode the '+' itself. The '&' of the title is sent
    // as %26, since a raw one would start the next parameter.
    auto reply =
        backend.request("GET", QStringLiteral("/rest/v1/rest_books?select=id&title=eq.War+%26+Peace"));
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("id")),
             QStringList{QStringLiteral("2")});
    reply = backend.request("GET", QStringLiteral("/rest/v1/rest_books?select=id&title=eq.C%2B%2B+Primer"));
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("id")),
             QStringList{QStringLiteral("9")});
}

void RestReadTest::order_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("ids");

    // PostgreSQL sorts nulls as if they were larger than any value, so book 4, which has no year,
    // comes last in ascending and first in descending order unless the request says otherwise.
    QTest::newRow("asc: nulls last by default") << "year.asc" << QStringList{"2", "1", "6", "5", "3", "4"};
    QTest::newRow("asc nullsfirst") << "year.asc.nullsfirst" << QStringList{"4", "2", "1", "6", "5", "3"};
    QTest::newRow("desc: nulls first by default") << "year.desc" << QStringList{"4", "3", "5", "6", "1", "2"};
    QTest::newRow("desc nullslast") << "year.desc.nullslast" << QStringList{"3", "5", "6", "1", "2", "4"};
    // Books 5 and 6 both cost 1, so the second key decides between them: 5 is the newer one and
    // comes first under year.desc.
    QTest::newRow("two keys") << "price.asc,year.desc" << QStringList{"5", "6", "4", "1", "2", "3"};
    // The languages run ru, ko, en for books 2, 4 and 1. Books 3, 5 and 6 have none and tie at the
    // end, where the id puts them in a fixed order.
    QTest::newRow("json path") << "meta->>lang.desc.nullslast,id"
                               << QStringList{"2", "4", "1", "3", "5", "6"};
}

void RestReadTest::order()
{
    QFETCH(QString, order);
    QFETCH(QStringList, ids);

    // The id filter limits the result to the first six books, the ones the expected lists name.
    // Here the order is what counts, so nothing is sorted before the comparison.
    const auto reply = get({"select=id", "id=lte.6", "order=" + order});
    QVERIFY2(reply.status == 200, reply.body.constData());
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("id")), ids);
}

void RestReadTest::paging_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QStringList>("ids");

    // Positions count from 0 and include the last row, so two rows are "0-1". The '*' means that
    // the total was not asked for; without a total the answer stays 200 even though more rows
    // exist.
    QTest::newRow("limit") << QStringList{"limit=2"} << QByteArray() << QByteArray() << 200
                           << QByteArray("0-1/*") << QStringList{"1", "2"};
    QTest::newRow("offset and limit") << QStringList{"offset=2", "limit=3"} << QByteArray() << QByteArray()
                                      << 200 << QByteArray("2-4/*") << QStringList{"3", "4", "5"};
    // The total is known and every row is there, 0 to 8 of 9, so this is a complete answer and
    // stays 200.
    QTest::newRow("count of all rows")
        << QStringList{} << QByteArray() << QByteArray("count=exact") << 200 << QByteArray("0-8/9")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Offset 7 skips books 1 to 7 and leaves positions 7 and 8, ids 8 and 9. A known total that is
    // larger than the part returned turns the status into 206.
    QTest::newRow("count, partial: 206")
        << QStringList{"limit=2", "offset=7"} << QByteArray() << QByteArray("count=exact") << 206
        << QByteArray("7-8/9") << QStringList{"8", "9"};
    // The header uses the same counting as Content-Range: positions 1 to 2, both included, are ids
    // 2 and 3. It does what offset=1 and limit=2 would do.
    QTest::newRow("Range header") << QStringList{} << QByteArray("1-2") << QByteArray("count=exact") << 206
                                  << QByteArray("1-2/9") << QStringList{"2", "3"};
    // Two books are older than 1970, so the total is 2: the filter counts, the limit does not. The
    // count preference must also be found when it shares the header with another one.
    QTest::newRow("count counts filtered rows")
        << QStringList{"year=lt.1970", "limit=1"} << QByteArray()
        << QByteArray("count=exact, return=representation") << 206 << QByteArray("0-0/2") << QStringList{"1"};
    // With no rows there is no first or last position to name, so a '*' takes the place of the
    // range.
    QTest::newRow("empty result") << QStringList{"year=eq.1"} << QByteArray() << QByteArray() << 200
                                  << QByteArray("*/*") << QStringList{};
    QTest::newRow("empty result with count")
        << QStringList{"year=eq.1"} << QByteArray() << QByteArray("count=exact") << 200 << QByteArray("*/0")
        << QStringList{};
    // Starting beyond the nine rows is an error once the total is known, unlike a filter that
    // matches nothing. The empty range and ids are only fillers, as paging() returns before it
    // compares them.
    QTest::newRow("offset past the end: 416")
        << QStringList{"offset=20"} << QByteArray() << QByteArray("count=exact") << 416 << QByteArray()
        << QStringList{};
}

void RestReadTest::paging()
{
    QFETCH(QStringList, query);
    QFETCH(QByteArray, range);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QStringList, ids);

    LocalBackend::Headers headers;
    if (!range.isEmpty())
        headers.append({"Range", range});
    if (!prefer.isEmpty())
        headers.append({"Prefer", prefer});
    // The fixed order makes the positions meaningful: without it "rows 2 to 4" could be any three
    // books.
    const auto reply = get(QStringList{"select=id", "order=id"} + query, headers);
    QCOMPARE(reply.status, status);
    // The body is an error object here, not an array of rows, so the remaining checks do not
    // apply.
    if (status == 416) {
        QCOMPARE(reply.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST103"));
        return;
    }
    QCOMPARE(reply.header("Content-Range"), contentRange);
    QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("id")), ids);
}

// Reads that differ only in their values share a statement; these differ in their values, in what
// the statement's text depends on, or in both, and each must still get its own rows. Run twice,
// so the second round reads every shape after the first has left its statement behind.
void RestReadTest::readsOfOneShapeKeepTheirOwnValues()
{
    struct Read
    {
        QStringList query;
        QByteArray range;
        QStringList ids;
    };
    // Neighbouring entries differ in one respect, for instance a value, the operator, the order of
    // the filters, an offset or the sort direction. The swapped pair gt.1998 and lt.2011 shows the
    // risk: 2011 and 1998 filled into the statement of the other order would ask for years above
    // 2011 and below 1998 and find nothing. The two ways to exclude 1965 also leave out book 4,
    // whose year is null.
    const QList<Read> reads{
        {{"year=eq.1965"}, {}, {"1"}},
        {{"year=eq.1869"}, {}, {"2"}},
        {{"year=not.eq.1965"}, {}, {"2", "3", "5", "6", "7", "8", "9"}},
        {{"year=neq.1965"}, {}, {"2", "3", "5", "6", "7", "8", "9"}},
        {{"year=gt.1998", "year=lt.2011"}, {}, {"3", "5", "7"}},
        {{"year=lt.2011", "year=gt.1998"}, {}, {"3", "5", "7"}},
        {{"year=gt.1965", "year=lt.2011"}, {}, {"3", "5", "6", "7"}},
        {{"price=eq.1"}, {}, {"5", "6"}},
        {{"title=eq(any).{Dune,C++ Primer}"}, {}, {"1", "9"}},
        {{"title=eq.Dune"}, {}, {"1"}},
        {{"year=gte.2001"}, {}, {"3", "7", "8", "9"}},
        {{"year=gte.2001", "offset=1"}, {}, {"7", "8", "9"}},
        {{"year=gte.2001", "offset=2"}, {}, {"8", "9"}},
        {{"year=gte.2001", "limit=1"}, {}, {"3"}},
        {{"year=gte.2001", "limit=2"}, {}, {"3", "7"}},
        {{"year=gte.2001"}, "1-2", {"7", "8"}},
        {{"year=gte.2010", "order=id.desc"}, {}, {"9", "8", "7"}},
        {{"year=gte.2010"}, {}, {"7", "8", "9"}},
        {{"select=id,title", "year=gte.2012"}, {}, {"9"}},
        {{"year=gte.2012"}, {}, {"9"}},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Read &read : reads) {
            LocalBackend::Headers headers;
            if (!read.range.isEmpty())
                headers.append({"Range", read.range});
            // An entry may repeat select or order, so the request then has that key twice. The
            // expected 9, 8, 7 for "order=id.desc" holds only if the later one wins over the
            // "order=id" given here.
            const auto reply = get(QStringList{"select=id", "order=id"} + read.query, headers);
            // Paging is not the subject here, so a full and a partial answer are both accepted;
            // the ids decide.
            QVERIFY2(reply.status == 200 || reply.status == 206, reply.body.constData());
            QCOMPARE(hl::test::valuesOf(reply.json().array(), QStringLiteral("id")), read.ids);
        }
    }
}

// A read's statement belongs to the schema it was built for: once the gateway has read the schema
// again, the same query is built for what the table now is. A bare `count` counts the rows of a
// table without such a column and reads the column of one that has it.
void RestReadTest::readsFollowTheSchemaTheyAreBuiltFor()
{
    auto &backend = LocalBackend::instance();
    // Dropping first clears away a table left by a run that was cut short. The reads below carry
    // no token, so the grant to anon is what lets them through.
    backend.sql(QStringLiteral(
        "drop table if exists public.rest_shapes;"
        "create table public.rest_shapes (id int primary key);"
        "insert into public.rest_shapes values (1), (2);"
        "grant select on public.rest_shapes to anon, authenticated, service_role;"));
    // The check macros return from the function when they fail, so the table is dropped by a guard
    // instead of by a last statement that might never be reached.
    const auto cleanUp = qScopeGuard([&backend] { backend.sql(QStringLiteral("drop table public.rest_shapes")); });
    const auto read = [&backend](const QString &query) {
        return backend.request("GET", QStringLiteral("/rest/v1/rest_shapes?") + query);
    };

    // The second round repeats the very same query, so the counting statement has been built and
    // used again before the table changes.
    for (int round = 0; round < 2; ++round) {
        const auto counted = read(QStringLiteral("select=count&id=gt.0"));
        QVERIFY2(counted.status == 200, counted.body.constData());
        // The table has no column of that name yet, so the answer is a single row with the number
        // of rows, 2.
        QCOMPARE(counted.json().array(), (QJsonArray{QJsonObject{{QStringLiteral("count"), 2}}}));
    }
    // Both existing rows take the default 7. Counting would give one row with 2, reading the
    // column gives two rows with 7, so the results below cannot be mistaken for each other.
    backend.sql(QStringLiteral(
        "alter table public.rest_shapes add column count int default 7, add column label text default 'x'"));
    // Naming a column the gateway does not know yet makes it read the schema again.
    QCOMPARE(read(QStringLiteral("select=label&id=eq.1")).status, 200);
    // Word for word the query of the loop above. The read of "label" has to come between the two,
    // because this one names nothing that would look unknown under the old schema.
    const auto column = read(QStringLiteral("select=count&id=gt.0"));
    QVERIFY2(column.status == 200, column.body.constData());
    QCOMPARE(column.json().array(), (QJsonArray{QJsonObject{{QStringLiteral("count"), 7}},
                                                QJsonObject{{QStringLiteral("count"), 7}}}));
}

void RestReadTest::columnsAliasesCastsAndJsonPaths()
{
    // One request mixes a renamed column, a cast, a renamed text path, a renamed JSON path and a
    // plain column, so each form must end where the next begins.
    const auto reply =
        get({"select=name:title,year::text,lang:meta->>lang,first_page:meta->pages->0,price", "id=eq.1"});
    QVERIFY2(reply.status == 200, reply.body.constData());
    const QJsonObject row = reply.json().array().first().toObject();
    QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("Dune"));
    // The cast shows in the JSON type: toString() on a JSON number gives an empty string, so this
    // fails if the year comes back uncast.
    QCOMPARE(row.value(QStringLiteral("year")).toString(), QStringLiteral("1965"));
    QCOMPARE(row.value(QStringLiteral("lang")).toString(), QStringLiteral("en"));
    // Reached with ->, so the value is still a JSON object; ->> would have turned it into text.
    QCOMPARE(row.value(QStringLiteral("first_page")).toObject(), (QJsonObject{{QStringLiteral("n"), 412}}));
    QCOMPARE(row.value(QStringLiteral("price")).toDouble(), 9.5);
    // Five items were selected, so five keys must come back: none lost to a clash of names and no
    // extra column added.
    QCOMPARE(row.keys().size(), 5);

    // Without an alias a JSON path's value is named by its last key.
    const auto unaliased = get({"select=meta->>lang", "id=eq.2"});
    QCOMPARE(unaliased.json().array().first().toObject().value(QStringLiteral("lang")).toString(),
             QStringLiteral("ru"));
    // Arrays and timestamps come back as JSON arrays and ISO text.
    const auto typed = get({"select=tags,created_at", "id=eq.1"});
    const QJsonObject typedRow = typed.json().array().first().toObject();
    QCOMPARE(typedRow.value(QStringLiteral("tags")).toArray(),
             (QJsonArray{QStringLiteral("scifi"), QStringLiteral("classic")}));
    // The exact time depends on when the row was stored, so only the 'T' between date and time is
    // looked for; PostgreSQL's own text form has a blank there.
    QVERIFY(typedRow.value(QStringLiteral("created_at")).toString().contains(QLatin1Char('T')));
}

void RestReadTest::singular_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("details");

    QTest::newRow("one row: the object") << "id=eq.1" << 200 << QString();
    QTest::newRow("no row") << "id=eq.404" << 406 << "The result contains 0 rows";
    // The books of 1869 and 1965. The limit to one row must not be met by silently picking the
    // first.
    QTest::newRow("two rows") << "year=lt.1970" << 406 << "The result contains 2 rows";
}

void RestReadTest::singular()
{
    QFETCH(QString, filter);
    QFETCH(int, status);
    QFETCH(QString, details);

    // This media type asks for one bare object instead of an array, and so turns any other number
    // of rows into an error.
    const auto reply = get({"select=title", filter}, {{"Accept", "application/vnd.pgrst.object+json"}});
    QCOMPARE(reply.status, status);
    const QJsonObject body = reply.json().object();
    // The success row returns here; what follows checks the shape of the error that both failing
    // rows share.
    if (status == 200) {
        QCOMPARE(body, (QJsonObject{{QStringLiteral("title"), QStringLiteral("Dune")}}));
        QVERIFY(reply.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
        return;
    }
    QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("PGRST116"));
    QCOMPARE(body.value(QStringLiteral("details")).toString(), details);
    QCOMPARE(body.value(QStringLiteral("message")).toString(),
             QStringLiteral("Cannot coerce the result to a single JSON object"));
    // The key has to be there even if its value is null, so it is looked up with contains() and
    // not by value.
    QVERIFY(body.contains(QStringLiteral("hint")));
}

void RestReadTest::acceptLists_data()
{
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("object");

    // Media types are compared without regard to case, the weight after the ';' is not part of the
    // name, and a type that is not offered does not spoil the rest of the list.
    QTest::newRow("JSON after another type, any case, with a weight")
        << QByteArray("text/html, Application/JSON;q=0.9") << 200 << false;
    QTest::newRow("one object after another type")
        << QByteArray("text/csv;q=1, APPLICATION/VND.PGRST.OBJECT+JSON") << 200 << true;
    QTest::newRow("one object, short form, with a weight")
        << QByteArray("application/vnd.pgrst.object ;q=0.5") << 200 << true;
    QTest::newRow("any type, blanks around") << QByteArray(" text/csv ,  */* ") << 200 << false;
    QTest::newRow("any application type") << QByteArray("application/*") << 200 << false;
    // Comparing only the start of the name would accept both entries; the whole name has to match.
    QTest::newRow("names that only begin like ours")
        << QByteArray("application/jsonx, application/vnd.pgrst.objectx") << 406 << false;
    // The only type in this list is text/csv. The familiar name is the value of its parameter and
    // must not be found by a plain text search through the header.
    QTest::newRow("parameters of another type") << QByteArray("text/csv; x=application/json") << 406 << false;
}

void RestReadTest::acceptLists()
{
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(bool, object);

    // The filter leaves exactly one book, so the same row can be asked for as an object or as an
    // array, and only the form of the answer differs.
    const auto reply = get({"select=title", "id=eq.1"}, {{"Accept", accept}});
    QCOMPARE(reply.status, status);
    const QJsonObject dune{{QStringLiteral("title"), QStringLiteral("Dune")}};
    if (status != 200) {
        const QJsonObject body = reply.json().object();
        QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("PGRST107"));
        // The message repeats the header as it was sent, apart from blanks at its ends, so the
        // expected text is built from the input.
        QCOMPARE(body.value(QStringLiteral("message")).toString(),
                 u"None of these media types are available: " + QString::fromUtf8(accept.trimmed()));
    } else if (object) {
        QCOMPARE(reply.json().object(), dune);
        QVERIFY(reply.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
    } else {
        QCOMPARE(reply.json().array(), QJsonArray{dune});
    }
}

void RestReadTest::malformedRequests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("headerValue");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // The codes tell who refused the request: those beginning with PGRST belong to the REST layer,
    // the five-character ones such as 42703 are PostgreSQL error codes.
    QTest::newRow("unknown table") << "/rest/v1/rest_nothing?select=*" << QByteArray() << QByteArray() << 404
                                   << "PGRST205";
    QTest::newRow("unknown column in select")
        << "/rest/v1/rest_books?select=nope" << QByteArray() << QByteArray() << 400 << "42703";
    QTest::newRow("unknown column in a filter")
        << "/rest/v1/rest_books?nope=eq.1" << QByteArray() << QByteArray() << 400 << "42703";
    QTest::newRow("unknown column in order")
        << "/rest/v1/rest_books?order=nope" << QByteArray() << QByteArray() << 400 << "42703";
    // The column exists, so this fails on the grammar (PGRST100) and not on the lookup of a name
    // (42703).
    QTest::newRow("unknown operator")
        << "/rest/v1/rest_books?year=bigger.3" << QByteArray() << QByteArray() << 400 << "PGRST100";
    QTest::newRow("is with a value it cannot take")
        << "/rest/v1/rest_books?year=is.3" << QByteArray() << QByteArray() << 400 << "PGRST100";
    QTest::newRow("unterminated logic tree")
        << "/rest/v1/rest_books?or=(year.eq.1" << QByteArray() << QByteArray() << 400 << "PGRST100";
    // Text after a complete expression is an error, never a value or a name.
    const QStringList trailing{
        "or=(year.eq.1))",
        "and=(year.eq.1)(year.eq.2)",
        "not.or=(year.eq.1,year.eq.2))x",
        "or=(title.eq.Dune),x",
        "or=(year.in.(1,2)))",
        "or=(title.eq.a)b)",
        "year=in.(1,2))",
        "year=in.(1,2)x",
        "select=meta->>'x');drop table rest_books;--",
        "select=title)",
        "select=title),year",
        "select=rest_reviews(stars))",
        "select=*,rest_reviews(stars)x",
        "select=meta->x)y",
        "select=ti\"tle\"",
        "select=title,",
        "order=year.desc)",
        "columns=title)",
    };
    // The query goes into the name of the row, so a failure shows directly which text was
    // accepted.
    for (const QString &query : trailing)
        QTest::addRow("malformed: %s", qPrintable(query))
            << u"/rest/v1/rest_books?" + hl::test::encodeQuery({query}) << QByteArray() << QByteArray() << 400
            << "PGRST100";
    // Unquoted names: letters and digits of any script, '_', '$' and blanks, in parts joined by
    // single hyphens. A name of that shape is looked up (and here not found); any other is refused.
    const QList<QPair<QString, QString>> names{
        {QStringLiteral("yéar"), QStringLiteral("42703")},
        {QStringLiteral("y-e a_r$1"), QStringLiteral("42703")},
        {QStringLiteral("연도"), QStringLiteral("42703")},
        {QStringLiteral("\u0663\u0664"), QStringLiteral("42703")},
        {QString::fromUcs4(U"\U0001D4B4x"), QStringLiteral("42703")},
        {QStringLiteral("year-"), QStringLiteral("PGRST100")},
        {QStringLiteral("ye--ar"), QStringLiteral("PGRST100")},
        {QStringLiteral("ye;ar"), QStringLiteral("PGRST100")},
        {QStringLiteral("ye'ar"), QStringLiteral("PGRST100")},
        {QString::fromUcs4(U"ye\U0001F600ar"), QStringLiteral("PGRST100")},
    };
    for (const auto &[name, nameCode] : names)
        QTest::addRow("name in select: %s", qPrintable(name))
            << u"/rest/v1/rest_books?" + hl::test::encodeQuery({u"select=" + name}) << QByteArray()
            << QByteArray() << 400 << nameCode;
    QTest::newRow("negative limit") << "/rest/v1/rest_books?limit=-1" << QByteArray() << QByteArray() << 400
                                    << "PGRST100";
    // The grammar is fine and the column exists; it is the conversion of "abc" to a number that
    // fails, hence the database's code 22P02.
    QTest::newRow("value of the wrong type")
        << "/rest/v1/rest_books?year=eq.abc" << QByteArray() << QByteArray() << 400 << "22P02";
    // Without quotes the dot would separate an embedded resource from its column, as in the next
    // row. Quoted, it belongs to one column name, which is looked up and not found: 42703 instead
    // of PGRST108.
    QTest::newRow("quoted name with a dot in a filter's key")
        << u"/rest/v1/rest_books?" + hl::test::encodeQuery({QStringLiteral("\"ye.ar\"=eq.1")}) << QByteArray()
        << QByteArray() << 400 << "42703";
    QTest::newRow("filter on a resource not selected")
        << "/rest/v1/rest_books?rest_reviews.stars=eq.5" << QByteArray() << QByteArray() << 400 << "PGRST108";
    // The profile header selects the schema to read from. A schema that is not exposed is refused
    // whatever the table in the path is called.
    QTest::newRow("schema not exposed")
        << "/rest/v1/rest_books" << QByteArray("Accept-Profile") << QByteArray("auth") << 406 << "PGRST106";
    QTest::newRow("media type not offered")
        << "/rest/v1/rest_books" << QByteArray("Accept") << QByteArray("text/csv") << 406 << "PGRST107";
}

void RestReadTest::malformedRequests()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, headerValue);
    QFETCH(int, status);
    QFETCH(QString, code);

    LocalBackend::Headers headers;
    // Only the last rows set a header; for the others both columns are empty and the request goes
    // out without one.
    if (!header.isEmpty())
        headers.append({header, headerValue});
    const auto reply = LocalBackend::instance().request("GET", path, {}, {}, headers);
    QCOMPARE(reply.status, status);
    const QJsonObject body = reply.json().object();
    QCOMPARE(body.value(QStringLiteral("code")).toString(), code);
    QVERIFY(!body.value(QStringLiteral("message")).toString().isEmpty());
    // Error bodies have a fixed set of keys, so details and hint must be present even when there
    // is nothing to say in them.
    QVERIFY(body.contains(QStringLiteral("details")) && body.contains(QStringLiteral("hint")));
}

HL_REGISTER_TEST(RestReadTest);
#include "tst_rest_read.moc"
