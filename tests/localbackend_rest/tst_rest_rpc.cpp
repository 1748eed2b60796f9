// Functions through /rest/v1/rpc: named arguments by POST and GET, defaults, set-returning
// functions shaped like tables, scalars, void, a whole-body parameter, and raised errors.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hl::test::LocalBackend;

// Drives functions behind /rest/v1/rpc through the shared LocalBackend and checks status, body
// and, for writes, the table behind them. Two table-driven pairs carry most cases: calls_data()
// feeds calls(), which expects 200, and failures_data() feeds failures(), which expects an error
// object. Two separate tests cover a function that writes, called once by POST and once by GET.
// The library seeded in initTestCase() is shared by the whole run, so the expected titles, ids and
// sums depend on that data.
class RestRpcTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void calls_data();
    void calls();
    void voidFunctionRunsAndAnswers204();
    void readOnlyCallCannotWrite();
    void failures_data();
    void failures();
};

// Qt Test runs this once before the other slots. Nothing here resets the backend between tests, so
// what one test writes is still there for the next.
void RestRpcTest::initTestCase()
{
    auto &backend = LocalBackend::instance();
    hl::test::RestTestData::prepare(backend);
    hl::test::RestTestData::seedLibrary(backend);
}

// An empty accept sends no Accept header. The form of expected decides how calls() compares it:
// empty asks only for a non-empty array, a leading bracket or brace for equal JSON, anything else
// for identical bytes.
void RestRpcTest::calls_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("named arguments") << QByteArray("POST") << "/rest/v1/rpc/rest_add"
                                     << QByteArray(R"({"a":2,"b":3})") << QByteArray() << QByteArray("5");
    // Only a is sent, so 12 comes out when b falls back to 10: 2 + 10.
    QTest::newRow("a default fills in") << QByteArray("POST") << "/rest/v1/rpc/rest_add"
                                        << QByteArray(R"({"a":2})") << QByteArray() << QByteArray("12");
    QTest::newRow("arguments in the query") << QByteArray("GET") << "/rest/v1/rpc/rest_add?a=4&b=5"
                                            << QByteArray() << QByteArray() << QByteArray("9");
    // The function's result is filtered and sorted like a table. The plus signs are sent as %2B
    // because a bare + in a query can be read as a space.
    QTest::newRow("set of rows, with select, filter and order")
        << QByteArray("POST")
        << "/rest/v1/rpc/rest_books_after?select=title&order=year.desc&title=neq.C%2B%2B%20Primer"
        << QByteArray(R"({"min_year":2009})") << QByteArray()
        << QByteArray(R"j([{"title":"say \"hi\""},{"title":"Smith, J. (ed.)"}])j");
    // By GET, arguments and filters share the query string: min_year names a parameter and carries
    // a plain value, while id carries an operator, lt.8. Of the rows the function returns, only
    // ids 3 and 7 pass the filter.
    QTest::newRow("set of rows by GET, arguments and filters mixed")
        << QByteArray("GET") << "/rest/v1/rpc/rest_books_after?min_year=2000&select=id&id=lt.8&order=id"
        << QByteArray() << QByteArray() << QByteArray(R"([{"id":3},{"id":7}])");
    QTest::newRow("set of rows embeds like its table")
        << QByteArray("POST") << "/rest/v1/rpc/rest_books_after?select=title,rest_reviews(stars)&id=eq.1"
        << QByteArray(R"({"min_year":1900})") << QByteArray()
        << QByteArray(R"([{"title":"Dune","rest_reviews":[{"stars":5},{"stars":3}]}])");
    // This Accept type asks for a bare object instead of an array. The id filter narrows the set
    // to one row, which that form requires.
    QTest::newRow("set of rows, singular")
        << QByteArray("POST") << "/rest/v1/rpc/rest_books_after?select=id&id=eq.9"
        << QByteArray(R"({"min_year":2000})") << QByteArray("application/vnd.pgrst.object+json")
        << QByteArray(R"({"id":9})");
    // The values come as plain strings, not as objects with a column name. The raw literals need
    // the j delimiter because the text holds a closing parenthesis followed by a quote, which
    // would end an undelimited one.
    QTest::newRow("set of scalars")
        << QByteArray("POST") << "/rest/v1/rpc/rest_titles" << QByteArray("{}") << QByteArray()
        << QByteArray(R"j(["100% Pure","1000 Days","C++ Primer","Dune","Smith, J. (ed.)",)j"
                      R"j("War & Peace","say \"hi\"","snakeXcase","snake_case"])j");
    // Here expected is empty, so calls() checks only that some array element came back, not which
    // title or how many.
    QTest::newRow("no body counts as no arguments")
        << QByteArray("POST") << "/rest/v1/rpc/rest_titles?limit=1" << QByteArray() << QByteArray()
        << QByteArray();
    QTest::newRow("a JSON null body too") << QByteArray("POST") << "/rest/v1/rpc/rest_titles"
                                          << QByteArray("null") << QByteArray() << QByteArray();
    QTest::newRow("table of OUT columns")
        << QByteArray("POST") << "/rest/v1/rpc/rest_pair" << QByteArray(R"({"x":"a","y":"b"})")
        << QByteArray() << QByteArray(R"([{"first":"a","second":"b"}])");
    // The key "any" is not matched to an argument name; the whole object reaches the function and
    // comes back unchanged.
    QTest::newRow("one unnamed json parameter takes the whole body")
        << QByteArray("POST") << "/rest/v1/rpc/rest_whole" << QByteArray(R"({"any":["thing",1]})")
        << QByteArray() << QByteArray(R"({"any":["thing",1]})");
}

void RestRpcTest::calls()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, expected);

    LocalBackend::Headers headers;
    if (!accept.isEmpty())
        headers.append({"Accept", accept});
    // The empty braces stand in the token's place, so these calls are made without signing in.
    const auto reply = LocalBackend::instance().request(method, pathAndQuery, body, {}, headers);
    // The reply body is the failure text, so a refused call shows its error message in the test
    // log.
    QVERIFY2(reply.status == 200, reply.body.constData());
    if (expected.isEmpty())
        QVERIFY(reply.json().isArray() && !reply.json().array().isEmpty());
    else if (expected.startsWith('[') || expected.startsWith('{'))
        QCOMPARE(reply.json(), QJsonDocument::fromJson(expected));
    else
        QCOMPARE(reply.body, expected);
}

// A void function has nothing to return, so the empty 204 alone would not prove that it ran. The
// row it logs does, and the count must be exactly 1: another call noting 'called' on the same data
// would break it.
void RestRpcTest::voidFunctionRunsAndAnswers204()
{
    auto &backend = LocalBackend::instance();
    const auto reply =
        backend.request("POST", QStringLiteral("/rest/v1/rpc/rest_note"), R"({"note":"called"})");
    QCOMPARE(reply.status, 204);
    QVERIFY(reply.body.isEmpty());
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.rest_log where note = 'called'")),
             QStringLiteral("1"));
}

void RestRpcTest::readOnlyCallCannotWrite()
{
    // GET runs read-only: a function that writes is refused with 405 and writes nothing.
    auto &backend = LocalBackend::instance();
    const auto reply = backend.request("GET", QStringLiteral("/rest/v1/rpc/rest_note?note=by-get"));
    QCOMPARE(reply.status, 405);
    // 25006 is PostgreSQL's code for a write attempted in a read-only transaction. The note text
    // differs from the one in the POST test, so that test's row cannot be counted here.
    QCOMPARE(reply.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("25006"));
    QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.rest_log where note = 'by-get'")),
             QStringLiteral("0"));
}

// An empty message means that failures() leaves the text unchecked; status and code are compared
// for every row.
void RestRpcTest::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // P0001 is the code PL/pgSQL gives a raise that names none. The text sent as an argument must
    // come back as the error message.
    QTest::newRow("raise") << "/rest/v1/rpc/rest_fail" << QByteArray(R"({"message":"nope, not now"})") << 400
                           << "P0001"
                           << "nope, not now";
    // A code of the form PT followed by three digits sets the HTTP status itself, so PT402 answers
    // 402.
    QTest::newRow("raise with a status")
        << "/rest/v1/rpc/rest_payment_required" << QByteArray("{}") << 402 << "PT402"
        << "pay first";
    QTest::newRow("unknown function")
        << "/rest/v1/rpc/rest_nothing" << QByteArray("{}") << 404 << "PGRST202"
        << "Could not find the function public.rest_nothing() in the schema cache";
    // Functions are looked up by their argument names, so a wrong name gives the same 404 as an
    // unknown function, and the message lists the names that were sent.
    QTest::newRow("unknown argument name")
        << "/rest/v1/rpc/rest_add" << QByteArray(R"({"a":1,"c":2})") << 404 << "PGRST202"
        << "Could not find the function public.rest_add(a, c) in the schema cache";
    // Only b has a default, so sending b alone matches no function.
    QTest::newRow("required argument missing")
        << "/rest/v1/rpc/rest_add" << QByteArray(R"({"b":1})") << 404 << "PGRST202"
        << "Could not find the function public.rest_add(b) in the schema cache";
    // The names match here, so the call gets as far as converting "x" to a number, and
    // PostgreSQL's own code 22P02 comes back with 400 rather than a lookup 404.
    QTest::newRow("argument of the wrong type")
        << "/rest/v1/rpc/rest_add" << QByteArray(R"({"a":"x"})") << 400 << "22P02" << QString();
    QTest::newRow("bad JSON") << "/rest/v1/rpc/rest_add" << QByteArray(R"({"a":)") << 400 << "PGRST102"
                              << "Empty or invalid json";
}

void RestRpcTest::failures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);

    const auto reply = LocalBackend::instance().request("POST", path, body);
    QCOMPARE(reply.status, status);
    const QJsonObject error = reply.json().object();
    QCOMPARE(error.value(QStringLiteral("code")).toString(), code);
    if (!message.isEmpty())
        QCOMPARE(error.value(QStringLiteral("message")).toString(), message);
}

HL_REGISTER_TEST(RestRpcTest);
#include "tst_rest_rpc.moc"
