// Embedded resources: to-one objects, to-many arrays, count, !inner, hints, nesting, per-embed
// filters/order/limit, embedding through a view, and the relationship errors.
#include "rest_test_data.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hl::test::LocalBackend;

class RestEmbedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the whole class, unlike init(). That is enough because the tests only send GET
    // requests; a test that wrote to these tables would change what later rows expect.
    void initTestCase();
    void embeds_data();
    void embeds();
    void relationshipErrors_data();
    void relationshipErrors();
};

void RestEmbedTest::initTestCase()
{
    auto &backend = LocalBackend::instance();
    hl::test::RestTestData::prepare(backend);
    hl::test::RestTestData::seedLibrary(backend);
}

void RestEmbedTest::embeds_data()
{
    QTest::addColumn<QString>("table");
    // One "key=value" parameter per entry, written unencoded for reading; encodeQuery() makes the
    // query string of them.
    QTest::addColumn<QStringList>("query");
    // Compared as parsed JSON: the order of keys within an object doesn't matter, the order of
    // array elements does. Rows that expect several elements therefore mostly ask for an order.
    QTest::addColumn<QByteArray>("expected");

    // rest_books has two foreign keys to rest_authors, so the embed has to name one, here by its
    // column after the "!". Book 7 has no author and still comes back, with null in place of the
    // object.
    QTest::newRow("to-one: object, or null")
        << "rest_books"
        << QStringList{"select=title,author:rest_authors!author_id(name)", "id=in.(1,7)", "order=id"}
        << QByteArray(
               R"j([{"title":"Dune","author":{"name":"Ann"}},{"title":"Smith, J. (ed.)","author":null}])j");
    // The key column stands in for the table's name, and the embedded object then appears under
    // that name, book_id, where the plain number would have been.
    QTest::newRow("to-one by the key column's name")
        << "rest_reviews" << QStringList{"select=stars,book_id(title)", "body=eq.heavy"}
        << QByteArray(R"j([{"stars":4,"book_id":{"title":"War & Peace"}}])j");
    // Book 2 tells the two keys apart: its author is Ann, as the to-many rows show, while its
    // editor is Smith. Following the wrong key would give another name.
    QTest::newRow("to-one by foreign key name")
        << "rest_books"
        << QStringList{"select=title,editor:rest_authors!rest_books_editor_fkey(name)", "id=eq.2"}
        << QByteArray(R"j([{"title":"War & Peace","editor":{"name":"Smith, J. (ed.)"}}])j");
    // Smith gets an empty array although he edits book 2, because only author_id is followed.
    // "order" sorts the authors, "rest_books.order" the books within each author.
    QTest::newRow("to-many: arrays, empty when none")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id(id)", "order=name", "rest_books.order=id"}
        << QByteArray(R"j([{"name":"Ann","rest_books":[{"id":1},{"id":2},{"id":5},{"id":6}]},)j"
                      R"j({"name":"Bob","rest_books":[{"id":3},{"id":4}]},)j"
                      R"j({"name":"Smith, J. (ed.)","rest_books":[]}])j");
    // The count comes as an array holding one object, and an author without books gets a count of
    // 0, not an empty array.
    QTest::newRow("count of related rows")
        << "rest_authors" << QStringList{"select=name,rest_books!author_id(count)", "order=name"}
        << QByteArray(
               R"j([{"name":"Ann","rest_books":[{"count":4}]},{"name":"Bob","rest_books":[{"count":2}]},)j"
               R"j({"name":"Smith, J. (ed.)","rest_books":[{"count":0}]}])j");
    QTest::newRow("aliased count")
        << "rest_books" << QStringList{"select=id,likes:rest_reviews(count)", "id=in.(1,3)", "order=id"}
        << QByteArray(R"j([{"id":1,"likes":[{"count":2}]},{"id":3,"likes":[{"count":0}]}])j");
    // The filter is prefixed with the embed's name, so it applies to the books alone. Of Ann's
    // four only "War & Peace" is older than 1900; Bob's two both go, yet Bob himself stays.
    QTest::newRow("child filter trims the child list only")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id(title)", "order=name", "rest_books.year=lt.1900"}
        << QByteArray(
               R"j([{"name":"Ann","rest_books":[{"title":"War & Peace"}]},{"name":"Bob","rest_books":[]},)j"
               R"j({"name":"Smith, J. (ed.)","rest_books":[]}])j");
    // The same filter as in the row before, but Bob and Smith now go along with their empty lists.
    QTest::newRow("!inner drops parents without a match")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id!inner(title)", "rest_books.year=lt.1900"}
        << QByteArray(R"j([{"name":"Ann","rest_books":[{"title":"War & Peace"}]}])j");
    // Bob is the telling case: he has books, none of which pass the filter, so !inner would have
    // dropped him.
    QTest::newRow("!left keeps them") << "rest_authors"
                                      << QStringList{"select=name,rest_books!author_id!left(title)",
                                                     "rest_books.year=lt.1900", "name=eq.Bob"}
                                      << QByteArray(R"j([{"name":"Bob","rest_books":[]}])j");
    // Once an embed has an alias, its order and limit are addressed by it. PostgreSQL sorts nulls
    // first in descending order, so nullslast keeps a book without a year from taking one of the
    // two places.
    QTest::newRow("per-embed order and limit, by alias")
        << "rest_authors"
        << QStringList{"select=name,works:rest_books!author_id(title)", "works.order=year.desc.nullslast",
                       "works.limit=2", "name=eq.Ann"}
        << QByteArray(R"j([{"name":"Ann","works":[{"title":"snake_case"},{"title":"snakeXcase"}]}])j");
    // The "or" is applied to each author's own books: of ids 3 and 6, Ann has 6 and Bob has 3.
    QTest::newRow("per-embed or")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id(id)", "rest_books.or=(id.eq.3,id.eq.6)",
                       "order=name", "rest_books.order=id"}
        << QByteArray(R"j([{"name":"Ann","rest_books":[{"id":6}]},{"name":"Bob","rest_books":[{"id":3}]},)j"
                      R"j({"name":"Smith, J. (ed.)","rest_books":[]}])j");
    // Not (below 4 or above 4) leaves exactly id 4, which is Bob's, so Ann's list is empty.
    QTest::newRow("per-embed not.or")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id(id)", "rest_books.not.or=(id.lt.4,id.gt.4)",
                       "order=name"}
        << QByteArray(R"j([{"name":"Ann","rest_books":[]},{"name":"Bob","rest_books":[{"id":4}]},)j"
                      R"j({"name":"Smith, J. (ed.)","rest_books":[]}])j");
    // The dotted path reaches one level further with each name: "rest_books.id" filters the books,
    // "rest_books.rest_reviews.order" sorts the reviews inside each book. Dune's two reviews must
    // come as 5 and then 3.
    QTest::newRow("nested embeds")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id(title,rest_reviews(stars))", "name=eq.Ann",
                       "rest_books.id=eq.1", "rest_books.rest_reviews.order=stars.desc"}
        << QByteArray(
               R"j([{"name":"Ann","rest_books":[{"title":"Dune","rest_reviews":[{"stars":5},{"stars":3}]}]}])j");
    // Empty parentheses select no columns, so the embed leaves no key in the reply and serves only
    // as something to filter on. Smith, who has no books by author_id, drops out.
    QTest::newRow("parents having an embed")
        << "rest_authors"
        << QStringList{"select=name,rest_books!author_id()", "rest_books=not.is.null", "order=name"}
        << QByteArray(R"j([{"name":"Ann"},{"name":"Bob"}])j");
    QTest::newRow("parents lacking an embed")
        << "rest_authors" << QStringList{"select=name,rest_books!author_id()", "rest_books=is.null"}
        << QByteArray(R"j([{"name":"Smith, J. (ed.)"}])j");
    // One condition is on the embed, the other on a column of the parent. Smith meets the first,
    // Bob the second, and Ann, who has books and isn't Bob, meets neither.
    QTest::newRow("or across an embed") << "rest_authors"
                                        << QStringList{"select=name,rest_books!author_id()",
                                                       "or=(rest_books.is.null,name.eq.Bob)", "order=name"}
                                        << QByteArray(R"j([{"name":"Bob"},{"name":"Smith, J. (ed.)"}])j");
    // A view has no foreign keys of its own in PostgreSQL, so the relationship has to be worked
    // out from the table under it.
    QTest::newRow("through a view, from the table")
        << "rest_books" << QStringList{"select=title,rest_author_names!author_id(name)", "id=eq.1"}
        << QByteArray(R"j([{"title":"Dune","rest_author_names":{"name":"Ann"}}])j");
    // The same relationship from its other end: one author name has many books, so the embed is an
    // array here and an object in the row before.
    QTest::newRow("through a view, from the view")
        << "rest_author_names"
        << QStringList{"select=name,rest_books!author_id(id)", "name=eq.Bob", "rest_books.order=id"}
        << QByteArray(R"j([{"name":"Bob","rest_books":[{"id":3},{"id":4}]}])j");
    // The three dots lift the embed's columns into the parent, so there is no nested object. The
    // alias "author:name" names the lifted column.
    QTest::newRow("spread of a to-one embed")
        << "rest_books" << QStringList{"select=title,...rest_authors!author_id(author:name)", "id=eq.1"}
        << QByteArray(R"j([{"title":"Dune","author":"Ann"}])j");
}

void RestEmbedTest::embeds()
{
    QFETCH(QString, table);
    QFETCH(QStringList, query);
    QFETCH(QByteArray, expected);

    const auto reply = LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/%1?%2").arg(table, hl::test::encodeQuery(query)));
    // Checked before the JSON, so that a refused query fails with the server's own message and not
    // with a bare mismatch.
    QVERIFY2(reply.status == 200, reply.body.constData());
    QCOMPARE(reply.json(), QJsonDocument::fromJson(expected));
}

void RestEmbedTest::relationshipErrors_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // author_id and the editor key both lead to rest_authors, and without a hint neither is
    // preferred: the answer is 300 with the choices, not a guess.
    QTest::newRow("two keys lead there: ambiguous") << "rest_books"
                                                    << "title,rest_authors(name)" << 300 << "PGRST201";
    // Reviews reach authors only by way of books; an embed needs a direct relationship and doesn't
    // take that detour.
    QTest::newRow("no key leads there") << "rest_reviews"
                                        << "stars,rest_authors(name)" << 400 << "PGRST200";
    QTest::newRow("a hint that fits no key") << "rest_books"
                                             << "title,rest_authors!nope(name)" << 400 << "PGRST200";
    // The relationship itself is found here, so the error is PostgreSQL's own code for an
    // undefined column and not one of the PGRST codes.
    QTest::newRow("unknown column inside an embed") << "rest_books"
                                                    << "title,rest_reviews(nope)" << 400 << "42703";
}

void RestEmbedTest::relationshipErrors()
{
    QFETCH(QString, table);
    QFETCH(QString, select);
    QFETCH(int, status);
    QFETCH(QString, code);

    const auto reply = LocalBackend::instance().request(
        "GET", QStringLiteral("/rest/v1/%1?%2")
                   .arg(table, hl::test::encodeQuery({QStringLiteral("select=") + select})));
    QCOMPARE(reply.status, status);
    const QJsonObject body = reply.json().object();
    QCOMPARE(body.value(QStringLiteral("code")).toString(), code);
    // Only the ambiguous case lists candidates, one for each of the two keys from books to
    // authors.
    if (code == QLatin1String("PGRST201")) {
        // The candidates, and the hints that would pick one of them.
        QCOMPARE(body.value(QStringLiteral("details")).toArray().size(), 2);
        QVERIFY(body.value(QStringLiteral("hint"))
                    .toString()
                    .contains(QStringLiteral("rest_authors!rest_books_editor_fkey")));
    }
}

HL_REGISTER_TEST(RestEmbedTest);
#include "tst_rest_embed.moc"
