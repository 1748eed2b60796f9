/*
 * Checks how a location string is turned into a route match. Each row of matches_data() gives a
 * location and what should come of it; matches() runs once per row, builds a new sampleTable(),
 * matches the location and compares route, shell, normalised location, path parameters and query.
 * A row with an empty route expects no match, and then an error text in its place.
 */
#include "router/route_table.h"
#include "support/test_registry.h"

#include <QStringList>
#include <QTest>

namespace {

// The order of the routes matters to the rows: "/board/:index" stands before "/board/new", so
// "/board/new" is taken by the parameter route. The routes inside the ShellRoute are the ones that
// should match with a shell; the first two stand outside it.
hl::RouteTable sampleTable()
{
    hl::RouteTable table;
    table.add(hl::Route{.path = QStringLiteral("/login")});
    table.add(hl::Route{.path = QStringLiteral("/users/:id/notes/:noteId")});
    table.add(hl::ShellRoute{.routes = {
                                 hl::Route{.path = QStringLiteral("/command")},
                                 hl::Route{.path = QStringLiteral("/notes")},
                                 hl::Route{.path = QStringLiteral("/board")},
                                 hl::Route{.path = QStringLiteral("/board/:index")},
                                 hl::Route{.path = QStringLiteral("/board/new")},
                             }});
    return table;
}

// "a=1;b=2", sorted, so a failing row prints something readable.
QString paramsText(const QHash<QString, QString> &params)
{
    // QHash iterates in no fixed order, so the items are sorted before joining; without that, a
    // match with two parameters could compare unequal from one run to the next.
    QStringList items;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        items << it.key() + QLatin1Char('=') + it.value();
    items.sort();
    return items.join(QLatin1Char(';'));
}

} // namespace

class RouteTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("route"); // empty: no route
        QTest::addColumn<bool>("framed");
        // The location as the match reports it: trailing slashes and the fragment removed, the
        // query and percent-encoding kept. It is expected for unmatched rows as well.
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("code"); // the query item "code"

        QTest::newRow("top-level") << "/login"
                                   << "/login" << false << "/login"
                                   << ""
                                   << "";
        QTest::newRow("shell child") << "/notes"
                                     << "/notes" << true << "/notes"
                                     << ""
                                     << "";
        QTest::newRow("trailing slash") << "/notes/"
                                        << "/notes" << true << "/notes"
                                        << ""
                                        << "";
        QTest::newRow("trailing slashes") << "/board//"
                                          << "/board" << true << "/board"
                                          << ""
                                          << "";
        // The location keeps the query as it was written, while reading the item decodes it:
        // "a%20b" stays in the normalised text and comes out of the query as "a b".
        QTest::newRow("query kept, matched on path") << "/login?code=a%20b&x=1"
                                                     << "/login" << false << "/login?code=a%20b&x=1"
                                                     << ""
                                                     << "a b";
        // The slash to drop is at the end of the path, not of the whole string, so the path has to
        // be split from the query before trimming: "/login/" becomes "/login", then "?code=7"
        // follows again.
        QTest::newRow("query after trailing slash") << "/login/?code=7"
                                                    << "/login" << false << "/login?code=7"
                                                    << ""
                                                    << "7";
        QTest::newRow("fragment dropped") << "/notes#top"
                                          << "/notes" << true << "/notes"
                                          << ""
                                          << "";
        QTest::newRow("parameter") << "/board/3"
                                   << "/board/:index" << true << "/board/3"
                                   << "index=3"
                                   << "";
        // The parameter is decoded as UTF-8, the location is not: "%ED%95%9C%20a" gives the value
        // "한 a".
        QTest::newRow("percent-encoded parameter") << "/board/%ED%95%9C%20a"
                                                   << "/board/:index" << true << "/board/%ED%95%9C%20a"
                                                   << "index=한 a"
                                                   << "";
        QTest::newRow("two parameters") << "/users/u1/notes/n2"
                                        << "/users/:id/notes/:noteId" << false << "/users/u1/notes/n2"
                                        << "id=u1;noteId=n2"
                                        << "";
        QTest::newRow("first match wins") << "/board/new"
                                          << "/board/:index" << true << "/board/new"
                                          << "index=new"
                                          << "";
        // This has as many segments as "/users/:id/notes/:noteId", but an empty one does not fill
        // ":id". The inner double slash is also left as it is, unlike slashes at the end.
        QTest::newRow("empty parameter") << "/users//notes/n2"
                                         << "" << false << "/users//notes/n2"
                                         << ""
                                         << "";
        QTest::newRow("unknown") << "/nowhere"
                                 << "" << false << "/nowhere"
                                 << ""
                                 << "";
        // A route must cover the whole path; "/notes" does not match as a mere prefix.
        QTest::newRow("deeper than any route") << "/notes/extra"
                                               << "" << false << "/notes/extra"
                                               << ""
                                               << "";
        QTest::newRow("letter case differs") << "/Notes"
                                             << "" << false << "/Notes"
                                             << ""
                                             << "";
        // No leading slash is supplied for a relative location, whereas the empty one in the next
        // row becomes "/".
        QTest::newRow("relative") << "notes"
                                  << "" << false << "notes"
                                  << ""
                                  << "";
        QTest::newRow("empty") << ""
                               << "" << false << "/"
                               << ""
                               << "";
    }

    void matches()
    {
        QFETCH(QString, location);
        QFETCH(QString, route);
        QFETCH(bool, framed);
        QFETCH(QString, normalised);
        QFETCH(QString, params);
        QFETCH(QString, code);

        const hl::RouteTable table = sampleTable();
        const hl::RouteMatch match = table.match(location);
        // A missing route is turned into an empty string, which is how the rows write "no match",
        // so the pointer is not followed when null.
        QCOMPARE(match.route ? match.route->path : QString(), route);
        QCOMPARE(match.shell != nullptr, framed);
        QCOMPARE(match.location, normalised);
        QCOMPARE(paramsText(match.params), params);
        // A query without the item also yields an empty string, so rows with no query expect "".
        QCOMPARE(match.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), code);
        // Exactly one of the two is set: a route, or an error explaining why there is none.
        QCOMPARE(match.error.isEmpty(), !route.isEmpty());
    }
};

HL_REGISTER_TEST(RouteTableTest);
#include "tst_route_table.moc"
