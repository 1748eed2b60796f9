/*
 * Pins down how each `JsonRow` reader treats present, absent, null and wrongly typed values. A
 * data row pairs a small JSON object with a reader function and one expected string, which is
 * either the value as text or the message of the exception thrown. The test body runs the reader
 * and compares whichever of the two came out, so a new case needs only a new data row.
 */
#include "base/error/app_exception.h"
#include "base/json/json_row.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

using hl::JsonRow;

namespace {

using Reader = std::function<QString(const JsonRow &)>;

QString shown(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("<none>"));
}

} // namespace

// QTest stores column values in a `QVariant`, which needs the type declared before
// `addColumn<Reader>` and `QFETCH` use it.
Q_DECLARE_METATYPE(Reader)

// Every model reads its rows through JsonRow, so what each reader takes and refuses is fixed here once.
class JsonRowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsOrRefuses_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<Reader>("read");
        // What the reader gives, or the message it throws with.
        QTest::addColumn<QString>("expected");

        // Each reader asks for the key `v` and turns its result into a `QString`, so values of
        // different types fit the one `expected` column.
        const Reader text = [](const JsonRow &row) {
            return row.text(u"v");
        };
        const Reader textOrEmpty = [](const JsonRow &row) {
            return row.textOrEmpty(u"v");
        };
        const Reader optionalText = [](const JsonRow &row) {
            return shown(row.optionalText(u"v"));
        };
        const Reader flag = [](const JsonRow &row) {
            return QVariant(row.flag(u"v")).toString();
        };
        const Reader count = [](const JsonRow &row) {
            return QString::number(row.count(u"v"));
        };
        const Reader id = [](const JsonRow &row) {
            return row.id(u"v");
        };
        const Reader optionalId = [](const JsonRow &row) {
            return shown(row.optionalId(u"v"));
        };
        // The text form ends in `Z` only for a UTC time, so this also fixes the time zone of what
        // the reader returns.
        const Reader dateTime = [](const JsonRow &row) {
            return row.dateTime(u"v").toString(Qt::ISODateWithMs);
        };
        const Reader list = [](const JsonRow &row) {
            return QString::number(row.list(u"v").size());
        };
        const Reader optionalList = [](const JsonRow &row) {
            const std::optional<QJsonArray> value = row.optionalList(u"v");
            return value ? QString::number(value->size()) : QStringLiteral("<none>");
        };

        QTest::addRow("text") << QByteArray(R"({"v":"한글"})") << text << QStringLiteral("한글");
        QTest::addRow("text missing")
            << QByteArray("{}") << text << QStringLiteral("The notes row's v is missing or not a text.");
        // For a required text, null counts as missing and gives the same message.
        QTest::addRow("text null") << QByteArray(R"({"v":null})") << text
                                   << QStringLiteral("The notes row's v is missing or not a text.");
        QTest::addRow("empty text for null") << QByteArray(R"({"v":null})") << textOrEmpty << QString();
        // Only null is softened to an empty text; a value of another type is still refused.
        QTest::addRow("empty text refuses a number")
            << QByteArray(R"({"v":1})") << textOrEmpty << QStringLiteral("The notes row's v is not a text.");
        QTest::addRow("optional text absent") << QByteArray("{}") << optionalText << QStringLiteral("<none>");
        QTest::addRow("optional text empty") << QByteArray(R"({"v":""})") << optionalText << QString();
        QTest::addRow("flag absent") << QByteArray("{}") << flag << QStringLiteral("false");
        QTest::addRow("flag as text") << QByteArray(R"({"v":"true"})") << flag
                                      << QStringLiteral("The notes row's v is not true or false.");
        // Null counts as zero, while a fraction such as 1.5 is refused, not rounded.
        QTest::addRow("count null") << QByteArray(R"({"v":null})") << count << QStringLiteral("0");
        QTest::addRow("count") << QByteArray(R"({"v":12})") << count << QStringLiteral("12");
        QTest::addRow("count not whole") << QByteArray(R"({"v":1.5})") << count
                                         << QStringLiteral("The notes row's v is not a whole number.");
        QTest::addRow("id as text") << QByteArray(R"({"v":"a1"})") << id << QStringLiteral("a1");
        // The number is above 2147483647, the largest signed 32-bit value, and must come out as
        // plain digits without an exponent.
        QTest::addRow("id as a large number")
            << QByteArray(R"({"v":4200000000})") << id << QStringLiteral("4200000000");
        QTest::addRow("id missing") << QByteArray("{}") << id
                                    << QStringLiteral("The notes row's v is missing.");
        // The optional reader forgives an absent id, not one of the wrong type.
        QTest::addRow("id as a flag")
            << QByteArray(R"({"v":true})") << optionalId << QStringLiteral("The notes row's v is not an id.");
        // 22:05 at nine hours ahead of UTC is 13:05 UTC on the same day.
        QTest::addRow("date-time with zone") << QByteArray(R"({"v":"2026-12-14T22:05:00+09:00"})") << dateTime
                                             << QStringLiteral("2026-12-14T13:05:00.000Z");
        QTest::addRow("date-time not one")
            << QByteArray(R"({"v":"yesterday"})") << dateTime
            << QStringLiteral("The notes row's v is not a date-time: yesterday");
        QTest::addRow("list") << QByteArray(R"({"v":[1,2]})") << list << QStringLiteral("2");
        QTest::addRow("list missing")
            << QByteArray("{}") << list << QStringLiteral("The notes row's v is missing or not a list.");
        QTest::addRow("optional list null")
            << QByteArray(R"({"v":null})") << optionalList << QStringLiteral("<none>");
        // An empty map is not taken for an empty list.
        QTest::addRow("optional list as a map") << QByteArray(R"({"v":{}})") << optionalList
                                                << QStringLiteral("The notes row's v is not a list.");
    }

    void readsOrRefuses()
    {
        QFETCH(QByteArray, row);
        QFETCH(Reader, read);
        QFETCH(QString, expected);
        // The second argument becomes the subject of each message, as in "The notes row's v is
        // missing." A typing error in a row's JSON would not stop the test here: `fromJson` then
        // gives a null document, whose `object()` is empty, and the reader sees every key as
        // missing.
        const JsonRow reader(QJsonDocument::fromJson(row).object(), QStringLiteral("notes row"));
        QString got;
        try {
            got = read(reader);
        } catch (const hl::AppException &error) {
            // Value and message share `got`, so a reader that throws where a value was expected
            // fails the comparison with its message shown, and one that fails to throw shows the
            // value.
            got = error.message();
        }
        QCOMPARE(got, expected);
    }
};

HL_REGISTER_TEST(JsonRowTest);
#include "tst_json_row.moc"
