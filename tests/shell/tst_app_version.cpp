/*
 * Checks how version strings are parsed and put in order, with one table of pairs to compare and
 * one of strings to refuse. The pairs go through parse() and then the comparison operators in both
 * directions; the refused strings stop at parse(), which has to return an empty result.
 */
#include "features/shell/models/app_version.h"
#include "support/test_registry.h"

#include <QTest>

class AppVersionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void orders_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected"); // sign of left <=> right

        QTest::addRow("equal") << "1.2.3"
                               << "1.2.3" << 0;
        QTest::addRow("missing parts are zero") << "1.2"
                                                << "1.2.0.0" << 0;
        // Compared as text, "1.10" would come before "1.9", because '1' sorts before '9'.
        QTest::addRow("numbers, not text: 10 > 9") << "1.10"
                                                   << "1.9" << 1;
        QTest::addRow("leading zeros ignored") << "01.002"
                                               << "1.2" << 0;
        QTest::addRow("patch") << "0.1.0"
                               << "0.1.1" << -1;
        QTest::addRow("minor beats patch") << "0.2"
                                           << "0.1.99" << 1;
        QTest::addRow("more parts, higher") << "1.2.0.1"
                                            << "1.2" << 1;
        // The right side is 2 to the power of 64 and the left side one more, so neither fits an
        // unsigned 64-bit integer. A parser that wrapped, clamped or refused such parts would fail
        // this row.
        QTest::addRow("numbers past 64 bits") << "1.18446744073709551617"
                                              << "1.18446744073709551616" << 1;
        QTest::addRow("leading v") << "v2.0"
                                   << "2.0.0" << 0;
        QTest::addRow("build metadata ignored") << "2.0+build.7"
                                                << "2.0" << 0;
        QTest::addRow("pre-release before release") << "1.0.0-beta"
                                                    << "1.0.0" << -1;
        QTest::addRow("pre-release after the one before") << "1.0.1-alpha"
                                                          << "1.0.0" << 1;
        // Identifiers made of digits compare by value: 2 is below 11, although "2" sorts after
        // "11" as text.
        QTest::addRow("pre-release numbers numerically") << "1.0.0-beta.2"
                                                         << "1.0.0-beta.11" << -1;
        QTest::addRow("pre-release text lexically") << "1.0.0-alpha"
                                                    << "1.0.0-beta" << -1;
        QTest::addRow("number before text") << "1.0.0-1"
                                            << "1.0.0-alpha" << -1;
        QTest::addRow("longer pre-release after its prefix") << "1.0.0-alpha.1"
                                                             << "1.0.0-alpha" << 1;
        // Letters right after a number start a pre-release without a hyphen: "2.0b1" reads as 2.0
        // with pre-release b1, and so comes before 2.0.
        QTest::addRow("glued letters are a pre-release") << "2.0b1"
                                                         << "2.0" << -1;
        QTest::addRow("glued letters compare as pre-releases") << "2.0b2"
                                                               << "2.0-b1" << 1;
    }

    // Compares both ways round, so that an ordering which is right in one direction only is
    // caught, and checks that == agrees with <=>.
    void orders()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);

        const auto a = hl::AppVersion::parse(left);
        const auto b = hl::AppVersion::parse(right);
        // Both results are dereferenced below, so a failed parse has to end the row here.
        QVERIFY(a && b);
        const auto order = *a <=> *b;
        // An ordering result has no number to compare, so it is brought down to -1, 0 or 1 to
        // match the table.
        QCOMPARE(order < 0 ? -1 : (order > 0 ? 1 : 0), expected);
        const auto reverse = *b <=> *a;
        QCOMPARE(reverse < 0 ? -1 : (reverse > 0 ? 1 : 0), -expected);
        QCOMPARE(*a == *b, expected == 0);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << "";
        QTest::addRow("blank") << "   ";
        QTest::addRow("words") << "latest";
        QTest::addRow("empty part") << "1..2";
        QTest::addRow("trailing dot") << "1.2.";
        // Letters may follow a number as a pre-release, but no further dotted number may come
        // after them.
        QTest::addRow("letters in the middle") << "1.x.3";
        QTest::addRow("negative") << "-1.0";
        QTest::addRow("empty pre-release") << "1.0-";
        QTest::addRow("empty pre-release identifier") << "1.0-beta..1";
        // QChar::isDigit() accepts these characters, so a parser has to test for ASCII digits to
        // refuse them.
        QTest::addRow("full-width digits") << "１.２";
    }

    void refuses()
    {
        QFETCH(QString, text);
        QVERIFY(!hl::AppVersion::parse(text));
    }
};

HL_REGISTER_TEST(AppVersionTest);
#include "tst_app_version.moc"
