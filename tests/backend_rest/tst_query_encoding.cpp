/*
 * Checks how query builders turn into HTTP requests: the query string, verb, Prefer and Accept
 * values, and body. Table rows hold a small function that builds a query from the shared notes
 * table, next to the expected result; the test slot runs the function and compares what request()
 * reports. No query is executed, so nothing here depends on a server. Filter grammar is compared
 * in decoded form for legibility, while a separate table pins the exact escaped bytes.
 */
#include "backend/client/backend_connection.h"
#include "backend/rest/condition.h"
#include "backend/rest/count_query.h"
#include "backend/rest/like_pattern.h"
#include "backend/rest/maybe_single_query.h"
#include "backend/rest/rest_query.h"
#include "backend/rest/rpc_call.h"
#include "backend/rest/single_query.h"
#include "backend/rest/table_query.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>

using hl::backend::Condition;
using hl::backend::RestQuery;
using hl::backend::TableQuery;

using BuildQuery = std::function<RestQuery(const TableQuery &)>;
// Lets QtTest keep a std::function in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(BuildQuery)

namespace {

// Each parameter decoded, so that the table reads like the server's grammar; exact bytes are
// checked separately below.
QString decoded(const QByteArray &encoded)
{
    QStringList parts;
    // Splitting comes before decoding, so an escaped '&' or '=' inside a value cannot cut a
    // parameter in two. The first '=' ends the name; later ones belong to the value.
    for (const QByteArray &pair : encoded.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        parts.append(QUrl::fromPercentEncoding(pair.left(equals)) + u'=' +
                     QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return parts.join(u'&');
}

} // namespace

class QueryEncodingTest : public QObject
{
    Q_OBJECT
public:
    // The address is a mere placeholder for building requests, since the tests stop at request()
    // and send nothing.
    QueryEncodingTest()
        : m_connection(std::make_shared<hl::backend::BackendConnection>(
              &m_network, QUrl(QStringLiteral("http://127.0.0.1:1")), QStringLiteral("anon")))
        , m_notes(m_connection, QStringLiteral("notes"))
    {
    }

private Q_SLOTS:
    void buildsQueryString_data()
    {
        QTest::addColumn<BuildQuery>("build");
        QTest::addColumn<QString>("expected");

        const QString id = QStringLiteral("5f0c-uid");
        // The spaces and the line break around names go, but the space inside the quoted name "a
        // b" stays, because there it is part of the column name.
        QTest::newRow("select strips white space outside quotes") << BuildQuery([](const TableQuery &t) {
            return t.select("*, note_likes: note_likes (count),\n \"a b\"");
        }) << R"(select=*,note_likes:note_likes(count),"a b")";
        QTest::newRow("embed with !left hint") << BuildQuery([](const TableQuery &t) {
            return t.select("*, automation_template_likes!left(user_id)");
        }) << "select=*,automation_template_likes!left(user_id)";
        // A top-level value runs to the end of its parameter, so commas and parentheses need no
        // quotes. The same text inside an or-tree does, as a later row shows.
        QTest::newRow("eq text, top level is verbatim")
            << BuildQuery([](const TableQuery &t) { return t.select().eq("name", "Smith, J. (x)"); })
            << "select=*&name=eq.Smith, J. (x)";
        // An empty QVariant given to eq becomes the word null after eq, not an is-test; isFilter
        // is the call that writes is.null.
        QTest::newRow("eq number, bool, null") << BuildQuery([](const TableQuery &t) {
            return t.select("id").eq("a", 42).eq("b", true).eq("c", QVariant()).eq("d", 0.05);
        }) << "select=id&a=eq.42&b=eq.true&c=eq.null&d=eq.0.05";
        QTest::newRow("comparisons") << BuildQuery([](const TableQuery &t) {
            return t.select().neq("a", "x").gt("b", 1).gte("c", 2).lt("d", 3).lte("e", 4);
        }) << "select=*&a=neq.x&b=gt.1&c=gte.2&d=lt.3&e=lte.4";
        // The zone offset is given in seconds: 9 * 3600 becomes +09:00. A raw '+' would look the
        // same after decoded(), so this row cannot prove the escaping; the "plus" row further down
        // does that.
        QTest::newRow("time with offset") << BuildQuery([](const TableQuery &t) {
            const QDateTime at(QDate(2026, 12, 14), QTime(22, 5), QTimeZone(9 * 3600));
            return t.select().lt("created_at", at);
        }) << "select=*&created_at=lt.2026-12-14T22:05:00.000+09:00";
        QTest::newRow("like and ilike keep wildcards")
            << BuildQuery([](const TableQuery &t) { return t.select().like("a", "%x_%").ilike("b", "*y*"); })
            << "select=*&a=like.%x_%&b=ilike.*y*";
        QTest::newRow("ilike literal escapes % _ \\ and tames *") << BuildQuery([](const TableQuery &t) {
            return t.select().ilike("name", hl::backend::likeContaining("50%_off\\*"));
        }) << "select=*&name=ilike.%50\\%\\_off\\\\_%";
        QTest::newRow("is null and is true") << BuildQuery([](const TableQuery &t) {
            return t.select().isFilter("a", QVariant()).isFilter("b", true);
        }) << "select=*&a=is.null&b=is.true";
        QTest::newRow("in list quotes what could be misread") << BuildQuery([](const TableQuery &t) {
            return t.select().inFilter("name", {"plain", "b,c", "say \"hi\"", "x)y", "a\\b", "", "null", 7});
        }) << "select=*&name=in.(plain,\"b,c\",\"say \\\"hi\\\"\",\"x)y\",\"a\\\\b\",\"\",\"null\",7)";
        // An empty list keeps its filter, which matches no row. Dropping the filter instead would
        // select the whole table.
        QTest::newRow("empty in list")
            << BuildQuery([](const TableQuery &t) { return t.select().inFilter("id", {}); })
            << "select=*&id=in.()";
        // A list given to eq is written as one Postgres array literal in braces, with quotes
        // around the element that holds a space.
        QTest::newRow("eq on a whole array") << BuildQuery([](const TableQuery &t) {
            return t.select().eq("partner_id", QStringList{"u1", "u 2"});
        }) << R"(select=*&partner_id=eq.{u1,"u 2"})";
        // The value's type decides the form: lists become array literals in braces, while a JSON
        // object is written as compact JSON.
        QTest::newRow("contains, containedBy, overlaps") << BuildQuery([](const TableQuery &t) {
            return t.select()
                .contains("tags", QStringList{"a", "b,c"})
                .containedBy("ids", QVariantList{1, 2})
                .overlaps("t", QStringList{"x"})
                .contains("meta", QJsonObject{{"k", 1}});
        }) << R"(select=*&tags=cs.{a,"b,c"}&ids=cd.{1,2}&t=ov.{x}&meta=cs.{"k":1})";
        QTest::newRow("access or-filter") << BuildQuery([id](const TableQuery &t) {
            return t.select().orFilter({Condition::eq("is_shared", true), Condition::eq("creator_id", id)});
        }) << "select=*&or=(is_shared.eq.true,creator_id.eq.5f0c-uid)";
        // Spaces force quotes around the first pattern, while the one without spaces stays bare, %
        // signs included. The JSON path on the column side is written as it stands.
        QTest::newRow("or with JSON path columns and quoted patterns") << BuildQuery([](const TableQuery &t) {
            const QString p = QStringLiteral("% 메모 %");
            const QString q = QStringLiteral("%메모%");
            return t.select().orFilter({Condition::ilike("title", p),
                                        Condition::ilike("content->0->>insert", p),
                                        Condition::ilike("title", q)});
        }) << R"(select=*&or=(title.ilike."% 메모 %",content->0->>insert.ilike."% 메모 %",title.ilike.%메모%))";
        // Both calls write their own or parameter, and the server joins separate parameters with
        // AND. Merging them into one list would widen the result to rows that meet just one of the
        // four conditions.
        QTest::newRow("two or-filters are ANDed") << BuildQuery([](const TableQuery &t) {
            return t.select()
                .orFilter({Condition::eq("a", 1), Condition::eq("b", 2)})
                .orFilter({Condition::eq("c", 3), Condition::eq("d", 4)});
        }) << "select=*&or=(a.eq.1,b.eq.2)&or=(c.eq.3,d.eq.4)";
        QTest::newRow("nested and inside or") << BuildQuery([id](const TableQuery &t) {
            return t.select().orFilter(
                {Condition::eq("user_id", id),
                 Condition::allOf({Condition::eq("is_public", true), Condition::neq("user_id", id)})});
        }) << "select=*&or=(user_id.eq.5f0c-uid,and(is_public.eq.true,user_id.neq.5f0c-uid))";
        // Inside a tree, commas and parentheses separate conditions, so values holding them are
        // quoted, and so is the empty string. In the second value the inner quotes and the
        // backslash are escaped as well.
        QTest::newRow("tree values with separators, quotes, backslashes, braces")
            << BuildQuery([](const TableQuery &t) {
                   return t.select().orFilter(
                       {Condition::eq("a", "Smith, J."), Condition::eq("b", "say \"hi\" \\o/"),
                        Condition::eq("c", "{x}"), Condition::eq("d", ""), Condition::eq("e", "a:b(c)")});
               })
            << "select=*&or=(a.eq.\"Smith, J.\",b.eq.\"say \\\"hi\\\" "
               "\\\\o/\",c.eq.\"{x}\",d.eq.\"\",e.eq.\"a:b(c)\")";
        // null and false must stay bare to be read as keywords, and the in list keeps its
        // parentheses outside any quotes; only its element with a space is quoted.
        QTest::newRow("tree keeps keywords and lists unquoted") << BuildQuery([](const TableQuery &t) {
            return t.select().orFilter({Condition::is("a", QVariant()), Condition::eq("b", false),
                                        Condition::in("c", {"x", "y z"})});
        }) << R"(select=*&or=(a.is.null,b.eq.false,c.in.(x,"y z")))";
        // The place of "not" depends on what is negated: after the column for a top-level
        // condition, before "or" for a whole group, and between column and operator inside the
        // tree.
        QTest::newRow("negations") << BuildQuery([](const TableQuery &t) {
            return t.select()
                .notFilter(Condition::is("deleted_at", QVariant()))
                .filter(Condition::anyOf({Condition::eq("a", 1), Condition::eq("b", 2).negated()}).negated());
        }) << "select=*&deleted_at=not.is.null&not.or=(a.eq.1,b.not.eq.2)";
        // The first key leaves nullsFirst unset and still gets nullslast. Spelling it out matters
        // because Postgres puts nulls first in a descending order by default. Both keys share one
        // order parameter, in call order.
        QTest::newRow("order with nulls, several keys") << BuildQuery([](const TableQuery &t) {
            return t.select()
                .order("likes_count", {.ascending = false})
                .order("created_at", {.ascending = false, .nullsFirst = false});
        }) << "select=*&order=likes_count.desc.nullslast,created_at.desc.nullslast";
        QTest::newRow("order ascending nulls first")
            << BuildQuery([](const TableQuery &t) { return t.select().order("a", {.nullsFirst = true}); })
            << "select=*&order=a.asc.nullsfirst";
        QTest::newRow("limit and range")
            << BuildQuery([](const TableQuery &t) { return t.select().limit(1); }) << "select=*&limit=1";
        // Both ends of the range are included, so 20 to 39 gives 39 - 20 + 1 = 20 rows.
        QTest::newRow("range is offset and limit")
            << BuildQuery([](const TableQuery &t) { return t.select().range(20, 39); })
            << "select=*&offset=20&limit=20";
        // Naming the embedded table puts its name before the parameter, so these settings shape
        // the nested cells and not the notes themselves.
        QTest::newRow("embedded order, limit and or")
            << BuildQuery([](const TableQuery &t) {
                   return t.select("*, cells(*)")
                       .order("cell_order", {.referencedTable = "cells"})
                       .limit(5, "cells")
                       .orFilter({Condition::eq("kind", "a"), Condition::eq("kind", "b")}, "cells");
               })
            << "select=*,cells(*)&cells.order=cell_order.asc.nullslast&cells.limit=5&cells.or=(kind.eq.a,"
               "kind.eq.b)";
        QTest::newRow("delete by filters") << BuildQuery([](const TableQuery &t) {
            return t.deleteRows().eq("id", "n1").eq("creator_id", "u1");
        }) << "id=eq.n1&creator_id=eq.u1";
        // The keys of all rows are gathered once each: a from the first, a and b from the second.
        // Without the full list, a column absent from one row could not be told apart from one
        // that is not meant to be written.
        QTest::newRow("insert rows names the union of keys") << BuildQuery([](const TableQuery &t) {
            return t.insert(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}, {"a", 3}}}).select("id");
        }) << R"(columns="a","b"&select=id)";
        // The second argument names the conflict column, which goes out as on_conflict beside the
        // list of keys.
        QTest::newRow("upsert with conflict columns") << BuildQuery([](const TableQuery &t) {
            return t.upsert(QJsonObject{{"id", 1}, {"name", "x"}}, {"id"});
        }) << R"(columns="id","name"&on_conflict=id)";
    }

    void buildsQueryString()
    {
        QFETCH(BuildQuery, build);
        QFETCH(QString, expected);
        const RestQuery query = build(m_notes);
        QCOMPARE(decoded(query.request().encodedQuery()), expected);
    }

    // The server reads '+' as a space and splits at '&' and '='; every reserved byte must be escaped.
    void percentEncodesEveryReservedCharacter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plus") << "a+b" << QByteArray("name=eq.a%2Bb");
        QTest::newRow("space") << "a b" << QByteArray("name=eq.a%20b");
        QTest::newRow("ampersand and equals") << "a&b=c" << QByteArray("name=eq.a%26b%3Dc");
        QTest::newRow("percent and hash") << "100%#1" << QByteArray("name=eq.100%25%231");
        QTest::newRow("question mark and slash") << "a?/b" << QByteArray("name=eq.a%3F%2Fb");
        // Characters beyond ASCII are escaped by their UTF-8 bytes: two syllables of three bytes
        // give six escapes.
        QTest::newRow("hangul") << QStringLiteral("메모") << QByteArray("name=eq.%EB%A9%94%EB%AA%A8");
        QTest::newRow("unreserved stay") << "a-b_c.d~e" << QByteArray("name=eq.a-b_c.d~e");
    }

    void percentEncodesEveryReservedCharacter()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        // A delete adds no select parameter, so the query string holds nothing but the filter
        // under test.
        QCOMPARE(m_notes.deleteRows().eq("name", value).request().encodedQuery(), expected);
    }

    void choosesVerbHeadersAndBody_data()
    {
        QTest::addColumn<BuildQuery>("build");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("prefer");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("select") << BuildQuery([](const TableQuery &t) { return t.select(); })
                                << QByteArray("GET") << QString() << QByteArray();
        QTest::newRow("insert returns nothing by default") << BuildQuery([](const TableQuery &t) {
            return t.insert(QJsonObject{{"title", "메모"}});
        }) << QByteArray("POST") << QString() << QByteArray(R"({"title":"메모"})");
        // Calling select() after a write is what asks for the written rows back, through
        // return=representation.
        QTest::newRow("insert then select returns rows") << BuildQuery([](const TableQuery &t) {
            return t.insert(QJsonObject{{"a", 1}}).select();
        }) << QByteArray("POST") << "return=representation"
                                                         << QByteArray(R"({"a":1})");
        // Rows in an array may have different keys, so missing=default has the server fill the
        // gaps with column defaults instead of null. The single-object insert above sends no such
        // preference.
        QTest::newRow("bulk insert takes defaults for missing keys") << BuildQuery([](const TableQuery &t) {
            return t.insert(QJsonArray{QJsonObject{{"a", 1}}});
        }) << QByteArray("POST") << "missing=default" << QByteArray(R"([{"a":1}])");
        QTest::newRow("update") << BuildQuery([](const TableQuery &t) {
            return t.update(QJsonObject{{"a", 1}}).eq("id", 1);
        }) << QByteArray("PATCH")
                                << QString() << QByteArray(R"({"a":1})");
        // A single object is wrapped in an array of one, and therefore carries missing=default as
        // well. The preferences are compared as one joined string, so their order counts too.
        QTest::newRow("upsert merges") << BuildQuery([](const TableQuery &t) {
            return t.upsert(QJsonObject{{"a", 1}}).select();
        }) << QByteArray("POST") << "missing=default,resolution=merge-duplicates,return=representation"
                                       << QByteArray(R"([{"a":1}])");
        QTest::newRow("upsert ignoring duplicates") << BuildQuery([](const TableQuery &t) {
            return t.upsert(QJsonObject{{"a", 1}}, {.ignoreDuplicates = true});
        }) << QByteArray("POST") << "missing=default,resolution=ignore-duplicates"
                                                    << QByteArray(R"([{"a":1}])");
        QTest::newRow("delete") << BuildQuery([](const TableQuery &t) { return t.deleteRows().eq("id", 1); })
                                << QByteArray("DELETE") << QString() << QByteArray();
    }

    void choosesVerbHeadersAndBody()
    {
        QFETCH(BuildQuery, build);
        QFETCH(QByteArray, verb);
        QFETCH(QString, prefer);
        QFETCH(QByteArray, body);
        const auto query = build(m_notes);
        const hl::backend::RestRequest &request = query.request();
        QCOMPARE(request.verb, verb);
        QCOMPARE(request.prefer.join(u','), prefer);
        QCOMPARE(request.body, body);
    }

    void singleModesAskForWhatTheyNeed()
    {
        // With this media type PostgREST answers with a bare object instead of a list, and with an
        // error unless exactly one row matches.
        QCOMPARE(m_notes.select().eq("id", 1).single().request().accept,
                 QByteArray("application/vnd.pgrst.object+json"));
        // A read folds the plain list itself; a write lets the server refuse (and roll back) many rows.
        QCOMPARE(m_notes.select().maybeSingle().request().accept, QByteArray());
        QCOMPARE(m_notes.insert(QJsonObject{{"a", 1}}).select().maybeSingle().request().accept,
                 QByteArray("application/vnd.pgrst.object+json"));
        // HEAD fetches no rows; count=exact has the server put the total in the Content-Range
        // header.
        const hl::backend::CountQuery count = m_notes.select("id").eq("a", 1).count();
        QCOMPARE(count.request().verb, QByteArray("HEAD"));
        QCOMPARE(count.request().prefer, QStringList{"count=exact"});
    }

    void rpcPostsNamedArguments()
    {
        const hl::backend::RpcCall call(m_connection, QStringLiteral("match_space_documents"),
                                        QJsonObject{{"match_count", 6}, {"space_ids", QJsonArray{"s1"}}});
        QCOMPARE(call.request().verb, QByteArray("POST"));
        QCOMPARE(call.request().path, QByteArray("rpc/match_space_documents"));
        // QJsonObject keeps its keys sorted, which makes the byte comparison stable whatever order
        // the arguments are given in.
        QCOMPARE(call.request().body, QByteArray(R"({"match_count":6,"space_ids":["s1"]})"));
    }

private:
    // Declaration order matters here: the constructor hands the address of m_network to the
    // connection, and the connection to m_notes. Destruction runs the other way, so the network
    // manager outlives both.
    QNetworkAccessManager m_network;
    std::shared_ptr<hl::backend::BackendConnection> m_connection;
    TableQuery m_notes;
};

HL_REGISTER_TEST(QueryEncodingTest);
#include "tst_query_encoding.moc"
