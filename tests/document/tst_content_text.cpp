/*
 * Checks the functions that turn stored note content into text: the printed form of a JSON value,
 * the text of whole content, the joined text inserts and the one-line version. Rows hold JSON
 * source, which jsonValue() parses before the function under test sees it. Qt Test runs each
 * `_data` slot first and then its partner once per row, so column names and types have to match
 * the QFETCH lines.
 */
#include "document/content_text.h"
#include "document/text_form.h"
#include "document/text_inserts.h"
#include "json_value.h"
#include "support/test_registry.h"

#include <QTest>

// The slots come in pairs tied together by name alone: renaming a test without its `_data` partner
// leaves it without rows.
class ContentTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textForm_data();
    void textForm();
    void contentText_data();
    void contentText();
    void textInserts_data();
    void textInserts();
};

void ContentTextTest::textForm_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    QTest::addRow("text stays bare") << QByteArray(R"("Plan")") << QStringLiteral("Plan");
    QTest::addRow("embed map") << QByteArray(R"({"noteLink":"Plan"})") << QStringLiteral("{noteLink: Plan}");
    QTest::addRow("list") << QByteArray(R"(["a","b"])") << QStringLiteral("[a, b]");
    QTest::addRow("empty list and map") << QByteArray(R"([[],{}])") << QStringLiteral("[[], {}]");
    QTest::addRow("booleans and null")
        << QByteArray("[true,false,null]") << QStringLiteral("[true, false, null]");
    QTest::addRow("whole number") << QByteArray("300") << QStringLiteral("300");
    // JSON has one number type, so 300.0 and 300 have to print alike.
    QTest::addRow("whole number written with fraction") << QByteArray("300.0") << QStringLiteral("300");
    // A double keeps the sign of zero, and it must not show up in the text.
    QTest::addRow("negative zero") << QByteArray("-0.0") << QStringLiteral("0");
    QTest::addRow("fraction") << QByteArray("212.5") << QStringLiteral("212.5");
    // Printed in full; Qt's default of six significant digits would give 1.23457e+13.
    QTest::addRow("large whole number") << QByteArray("12345678901234") << QStringLiteral("12345678901234");
    // QJsonObject hands out its keys sorted, which would put attributes first; the printed form
    // moves insert to the front.
    QTest::addRow("insert before attributes") << QByteArray(R"({"attributes":{"header":1},"insert":"\n"})")
                                              << QStringLiteral("{insert: \n, attributes: {header: 1}}");
    // After insert and attributes the remaining keys follow in alphabetical order, so alpha
    // precedes zeta although zeta was written first.
    QTest::addRow("other keys after attributes")
        << QByteArray(R"({"zeta":1,"attributes":{"bold":true},"alpha":2,"insert":"x"})")
        << QStringLiteral("{insert: x, attributes: {bold: true}, alpha: 2, zeta: 1}");
    QTest::addRow("document")
        << QByteArray(R"([{"insert":"Hi "},{"insert":{"image":"a.png"},"attributes":{"width":120.5}}])")
        << QStringLiteral("[{insert: Hi }, {insert: {image: a.png}, attributes: {width: 120.5}}]");
}

void ContentTextTest::textForm()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(hl::document::textForm(hl::test::jsonValue(json)), expected);
}

void ContentTextTest::contentText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // Embeds appear in their printed form, braces included, between the neighbouring texts.
    QTest::addRow("note link contributes its map")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"Plan"}},{"insert":"\n"}])")
        << QStringLiteral("See {noteLink: Plan}\n");
    QTest::addRow("text content is itself") << QByteArray(R"("plain [x]")") << QStringLiteral("plain [x]");
    QTest::addRow("map content is its text form")
        << QByteArray(R"({"insert":"a"})") << QStringLiteral("{insert: a}");
    QTest::addRow("number content") << QByteArray("7") << QStringLiteral("7");
    QTest::addRow("null content") << QByteArray("null") << QStringLiteral("null");
    // An empty list joins nothing, unlike null content, which prints as "null".
    QTest::addRow("empty list") << QByteArray("[]") << QString();
    QTest::addRow("attributes take no part")
        << QByteArray(R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])")
        << QStringLiteral("Title\n");
    // Stray strings, numbers and nulls in the list are passed over, as is a map without an insert
    // key; an empty insert adds no characters.
    QTest::addRow("elements without insert are skipped")
        << QByteArray(R"(["loose",3,null,{"retain":4},{"insert":""},{"insert":"kept"}])")
        << QStringLiteral("kept");
    // A null insert differs from a missing one: the key is there, so its value prints. The three
    // parts 5, null and [x] join without separators.
    QTest::addRow("non-text insert values print")
        << QByteArray(R"([{"insert":5},{"insert":null},{"insert":["x"]}])") << QStringLiteral("5null[x]");
    QTest::addRow("image embed")
        << QByteArray(R"([{"insert":{"image":"https://h/x.png"},"attributes":{"width":300}}])")
        << QStringLiteral("{image: https://h/x.png}");
    QTest::addRow("korean text") << QByteArray(R"([{"insert":"회의록\n"}])") << QStringLiteral("회의록\n");
}

void ContentTextTest::contentText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(hl::document::contentText(hl::test::jsonValue(json)), expected);
}

void ContentTextTest::textInserts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("joined");
    // An empty string is a valid one-line result, so missing content needs a marker of its own.
    QTest::addColumn<QString>("singleLine"); // "<none>" when the content is not a list of maps

    // The link name goes into the single line but not into the joined inserts, which is why "See "
    // and " now" leave two blanks there. The run of two line breaks becomes one blank.
    QTest::addRow("text with embeds")
        << QByteArray(R"([{"insert":"See "},{"insert":{"noteLink":"Plan"}},{"insert":" now\n\nnext\n"}])")
        << QStringLiteral("See  now\n\nnext\n") << QStringLiteral("See Plan now next");
    // An image has no name to show, so the single line ends up empty rather than absent.
    QTest::addRow("only embeds") << QByteArray(R"([{"insert":{"image":"x"}},{"insert":"\n"}])")
                                 << QStringLiteral("\n") << QString();
    // Tabs and blanks between words survive; only the ends lose theirs.
    QTest::addRow("blanks kept inside, trimmed outside")
        << QByteArray(R"([{"insert":"\n  a \t b\n\n"}])") << QStringLiteral("\n  a \t b\n\n")
        << QStringLiteral("a \t b");
    // All three elements are maps, so a single line exists even though two of them contribute
    // nothing.
    QTest::addRow("odd inserts add nothing") << QByteArray(R"([{"insert":3},{"retain":1},{"insert":"x"}])")
                                             << QStringLiteral("x") << QStringLiteral("x");
    // One stray element is enough to refuse the single line, while the joined inserts still
    // collect the "x".
    QTest::addRow("an element that is not a map")
        << QByteArray(R"([{"insert":"x"},"y"])") << QStringLiteral("x") << QStringLiteral("<none>");
    QTest::addRow("not a list") << QByteArray(R"("text")") << QString() << QStringLiteral("<none>");
}

void ContentTextTest::textInserts()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, joined);
    QFETCH(QString, singleLine);

    const QJsonValue content = hl::test::jsonValue(json);
    QCOMPARE(hl::document::joinedTextInserts(content), joined);
    QCOMPARE(hl::document::singleLineText(content).value_or(QStringLiteral("<none>")), singleLine);
}

// The moc output is included at the end because the Q_OBJECT class is declared in a .cpp file and
// its meta-object code needs the full class.
HL_REGISTER_TEST(ContentTextTest);
#include "tst_content_text.moc"
