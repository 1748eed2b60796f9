// The literal start the gateway compares paths with before it runs a route's expression: a path the
// expression matches whole must always begin with it.
#include "http/route_prefix.h"
#include "support/test_registry.h"

#include <QTest>

using hl::localbackend::literalPrefix;

// Each row gives a pattern, the prefix expected for it and a path the pattern matches whole, so
// that both the exact prefix and the promise behind it are checked.
class RoutePrefixTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prefixOfPattern_data();
    void prefixOfPattern();
};

void RoutePrefixTest::prefixOfPattern_data()
{
    QTest::addColumn<QRegularExpression>("pattern");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("matchingPath");

    QTest::addRow("anchored with a capture")
        << QRegularExpression(QStringLiteral("^/rest/v1/([^/]+)$")) << QStringLiteral("/rest/v1/")
        << QStringLiteral("/rest/v1/notes");
    // The last slash may be missing, so it cannot belong to the prefix; the sample path leaves it
    // out.
    QTest::addRow("optional last character")
        << QRegularExpression(QStringLiteral("/spreadsheet/parse/text-only/?"))
        << QStringLiteral("/spreadsheet/parse/text-only") << QStringLiteral("/spreadsheet/parse/text-only");
    // The star allows no "a" at all, as in /files/b, so the prefix has to end before the repeated
    // character.
    QTest::addRow("repeated character") << QRegularExpression(QStringLiteral("/files/a*b"))
                                        << QStringLiteral("/files/") << QStringLiteral("/files/b");
    QTest::addRow("counted character") << QRegularExpression(QStringLiteral("/files/a{0,2}b"))
                                       << QStringLiteral("/files/") << QStringLiteral("/files/b");
    // The prefix ends before the backslash. It is shorter than the literal text, yet still a true
    // start of the path.
    QTest::addRow("escaped character") << QRegularExpression(QStringLiteral("/files\\.json"))
                                       << QStringLiteral("/files") << QStringLiteral("/files.json");
    // No start is taken from alternatives: /a/x would be wrong for /b/y.
    QTest::addRow("alternatives") << QRegularExpression(QStringLiteral("/a/x|/b/y")) << QString()
                                  << QStringLiteral("/b/y");
    // startsWith compares case, so "/Rest/v1" as a prefix would turn away /rest/v1, which the
    // expression accepts.
    QTest::addRow("case ignored") << QRegularExpression(QStringLiteral("/Rest/v1"),
                                                        QRegularExpression::CaseInsensitiveOption)
                                  << QString() << QStringLiteral("/rest/v1");
}

void RoutePrefixTest::prefixOfPattern()
{
    QFETCH(QRegularExpression, pattern);
    QFETCH(QString, prefix);
    QFETCH(QString, matchingPath);
    QCOMPARE(literalPrefix(pattern), prefix);
    const QRegularExpressionMatch match = pattern.match(matchingPath);
    // This checks the row itself: with a path the pattern does not match whole, the next line
    // would prove nothing.
    QVERIFY(match.hasMatch() && match.capturedLength(0) == matchingPath.size());
    QVERIFY(matchingPath.startsWith(literalPrefix(pattern)));
}

HL_REGISTER_TEST(RoutePrefixTest);
#include "tst_route_prefix.moc"
