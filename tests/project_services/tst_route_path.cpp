// The gateway matches the usual route patterns by comparing strings: for every pattern and path it
// must decide as the pattern's regular expression does, captures included.
#include "http/route_path.h"
#include "support/test_registry.h"

#include <QTest>

using hl::localbackend::RoutePath;

// Qt Test runs decidesAsTheExpression once for each row its _data slot adds, and each run tries
// that row's pattern on the whole list of paths. A new pattern or path is thus crossed with all
// the others, and no expected results need to be written by hand.
class RoutePathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesAsTheExpression_data();
    void decidesAsTheExpression();
};

void RoutePathTest::decidesAsTheExpression_data()
{
    QTest::addColumn<QRegularExpression>("pattern");

    const auto add = [](const char *name, const QString &pattern,
                        QRegularExpression::PatternOptions options = {}) {
        QTest::addRow("%s", name) << QRegularExpression(pattern, options);
    };
    add("segment", QStringLiteral("^/rest/v1/([^/]+)$"));
    add("segment after a longer literal", QStringLiteral("^/rest/v1/rpc/([^/]+)$"));
    // Without anchors the expression also finds a match inside /x/rest/v1/notes, but it covers
    // only 14 of the 16 characters, so the expected decision there is no.
    add("segment, unanchored", QStringLiteral("/rest/v1/([^/]+)"));
    add("literal", QStringLiteral("/auth/v1/token"));
    // In these expressions $ also matches before a final newline: on the token path with a newline
    // at its end the match has 14 of 15 characters, and the path must still be refused.
    add("literal, anchored", QStringLiteral("^/auth/v1/token$"));
    add("optional slash", QStringLiteral("/spreadsheet/parse/text-only/?"));
    add("optional slash, anchored", QStringLiteral("^/realtime/v1/websocket/?$"));
    add("segment then more", QStringLiteral("/functions/v1/([^/]+)(/.*)?"));
    // Only the first group stops at a slash, so the avatars path gives the captures "avatars" and
    // "a/b.png".
    add("two captures", QStringLiteral("/storage/v1/object/public/([^/]+)/(.+)"));
    // The dot is not escaped and stands for any character, so /files/aXjson has to match as well
    // as /files/a.json.
    add("dot in the literal", QStringLiteral("/files/a.json"));
    add("case ignored", QStringLiteral("/rest/v1/([^/]+)"), QRegularExpression::CaseInsensitiveOption);
    add("any segment", QStringLiteral("/rest/v1/(.+)"));
}

void RoutePathTest::decidesAsTheExpression()
{
    QFETCH(QRegularExpression, pattern);
    const QStringList paths{QString(),
                            QStringLiteral("/"),
                            QStringLiteral("/rest/v1"),
                            QStringLiteral("/rest/v1/"),
                            QStringLiteral("/rest/v1/notes"),
                            QStringLiteral("/rest/v1/notes/"),
                            QStringLiteral("/rest/v1/notes/x"),
                            QStringLiteral("/rest/v1/rpc/"),
                            QStringLiteral("/rest/v1/rpc/match_notes"),
                            QStringLiteral("/REST/v1/notes"),
                            QStringLiteral("/rest/v1/노트"),
                            QStringLiteral("/rest/v1/notes\n"),
                            QStringLiteral("/x/rest/v1/notes"),
                            QStringLiteral("/auth/v1/token"),
                            QStringLiteral("/auth/v1/token/"),
                            QStringLiteral("/auth/v1/tokens"),
                            QStringLiteral("/auth/v1/token\n"),
                            QStringLiteral("/spreadsheet/parse/text-only"),
                            QStringLiteral("/spreadsheet/parse/text-only/"),
                            QStringLiteral("/spreadsheet/parse/text-only//"),
                            QStringLiteral("/spreadsheet/parse/text-onlyx"),
                            QStringLiteral("/realtime/v1/websocket"),
                            QStringLiteral("/realtime/v1/websocket/"),
                            QStringLiteral("/functions/v1/hello"),
                            QStringLiteral("/functions/v1/hello/world"),
                            QStringLiteral("/storage/v1/object/public/avatars/a/b.png"),
                            QStringLiteral("/files/a.json"),
                            QStringLiteral("/files/aXjson")};
    const RoutePath routePath(pattern);
    for (const QString &path : paths) {
        const QRegularExpressionMatch match = pattern.match(path);
        // A route must take the whole path, so a match that leaves characters over at either end
        // counts as none.
        const bool expected = match.hasMatch() && match.capturedLength(0) == path.size();
        // The list starts with a stale entry: a pattern without groups must leave it empty, which
        // shows that a match replaces the old content instead of adding to it.
        QStringList captures{QStringLiteral("left from before")};
        QCOMPARE(routePath.matches(path, &captures), expected);
        // The captures are compared only for a path that matches. mid(1) drops group 0, the whole
        // match.
        if (expected)
            QCOMPARE(captures, match.capturedTexts().mid(1));
    }
}

HL_REGISTER_TEST(RoutePathTest);
#include "tst_route_path.moc"
