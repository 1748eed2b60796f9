/*
 * Checks the ISO date parser and writers against tables of texts and values, and against each
 * other by reading written texts back. Every test runs with a fixed local zone that init() sets
 * and cleanup() takes away, because texts without a zone and local output depend on it. Parser
 * results are compared through toIsoString(), so a failure there can come from either side.
 */
#include "base/time/date_time_format_error.h"
#include "base/time/iso_date_time_parser.h"
#include "base/time/iso_date_time_writer.h"
#include "local_zone.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

namespace {

// This helper and the next differ only in how the value is held, which decides whether the writers
// end it with Z or an offset.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

// Local time is Seoul (+09:00, no daylight saving) unless a test says otherwise.
class IsoDateTimeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test run and cleanup() after it, for every row of a table
    // too.
    void init() { m_zone = std::make_unique<LocalZone>("Asia/Seoul"); }
    // The old zone must go before init() makes the next. Otherwise the new object would remember
    // Seoul as the previous zone, and destroying the old one would put the machine's zone back in
    // the middle of a test.
    void cleanup() { m_zone.reset(); }

    void parsesValidTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // toIsoString of the result: Z when UTC, +09:00 when local

        // Most rows with a zone spell the same instant, 13:05 UTC, in different ways.
        QTest::addRow("Z") << "2026-12-14T13:05:00Z"
                           << "2026-12-14T13:05:00.000Z";
        QTest::addRow("lower-case z") << "2026-12-14t13:05:00z"
                                      << "2026-12-14T13:05:00.000Z";
        // 22:05 less nine hours is 13:05 UTC; a text with an offset comes back as a UTC value.
        QTest::addRow("offset with colon") << "2026-12-14T22:05:00+09:00"
                                           << "2026-12-14T13:05:00.000Z";
        QTest::addRow("offset without colon") << "2026-12-14T22:05:00+0900"
                                              << "2026-12-14T13:05:00.000Z";
        QTest::addRow("offset hours only") << "2026-12-14T22:05:00+09"
                                           << "2026-12-14T13:05:00.000Z";
        // A negative offset is added, minutes included: 08:35 + 4:30 = 13:05.
        QTest::addRow("negative half-hour offset") << "2026-12-14T08:35:00-04:30"
                                                   << "2026-12-14T13:05:00.000Z";
        // 23:30 + 1:00 passes midnight, so the date has to move to the 15th as well.
        QTest::addRow("offset crosses the day") << "2026-12-14T23:30:00-01:00"
                                                << "2026-12-15T00:30:00.000Z";
        // A blank in place of T, six fraction digits cut to three, and an offset of hours only,
        // all in one text.
        QTest::addRow("database form") << "2026-12-14 13:05:00.123456+00"
                                       << "2026-12-14T13:05:00.123Z";
        QTest::addRow("blank before Z") << "2026-12-14 13:05:00 Z"
                                        << "2026-12-14T13:05:00.000Z";
        // Digits are a decimal fraction: .5 is 500 ms, not 5 ms.
        QTest::addRow("one fraction digit") << "2026-12-14T13:05:00.5Z"
                                            << "2026-12-14T13:05:00.500Z";
        QTest::addRow("comma fraction") << "2026-12-14T13:05:00,25Z"
                                        << "2026-12-14T13:05:00.250Z";
        // Extra digits are cut, not rounded; rounding would carry into the next second and give
        // 13:05:01.000.
        QTest::addRow("nine fraction digits cut") << "2026-12-14T13:05:00.999999999Z"
                                                  << "2026-12-14T13:05:00.999Z";
        QTest::addRow("no seconds") << "2026-12-14T13:05Z"
                                    << "2026-12-14T13:05:00.000Z";
        QTest::addRow("hour only") << "2026-12-14T13Z"
                                   << "2026-12-14T13:00:00.000Z";
        // No separators in the date, the time or the offset; 13:05 + 1:00 = 14:05.
        QTest::addRow("compact") << "20261214T130500-0100"
                                 << "2026-12-14T14:05:00.000Z";
        QTest::addRow("leap day") << "2024-02-29T00:00:00Z"
                                  << "2024-02-29T00:00:00.000Z";
        QTest::addRow("surrounding blanks") << "  2026-12-14T13:05:00Z "
                                            << "2026-12-14T13:05:00.000Z";
        // Without a zone the fields are kept as they are and the value is held as local time,
        // hence the +09:00 of Seoul.
        QTest::addRow("zone-less is local") << "2026-12-14T22:05:00"
                                            << "2026-12-14T22:05:00.000+09:00";
        QTest::addRow("zone-less with fraction") << "2026-12-14T22:05:00.042"
                                                 << "2026-12-14T22:05:00.042+09:00";
        QTest::addRow("date only is local midnight") << "2026-12-14"
                                                     << "2026-12-14T00:00:00.000+09:00";
    }

    void parsesValidTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The optional is checked first, so a rejected text fails with its own wording instead of
        // being dereferenced empty.
        const std::optional<QDateTime> parsed = hl::tryParseIsoDateTime(text);
        QVERIFY2(parsed, qPrintable(text));
        // Comparing texts also checks how the value is held; comparing two QDateTime values would
        // see only the instant.
        QCOMPARE(hl::toIsoString(*parsed), expected);
    }

    void rejectsMalformedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << "";
        QTest::addRow("words") << "yesterday";
        QTest::addRow("month 13") << "2026-13-01T00:00:00Z";
        // The date has to exist in the calendar, not just have a day up to 31.
        QTest::addRow("February 30") << "2026-02-30T00:00:00Z";
        // Hours end at 23; 24:00 is not taken as the end of the day.
        QTest::addRow("hour 24") << "2026-12-14T24:00:00Z";
        QTest::addRow("minute 60") << "2026-12-14T13:60Z";
        // The offset has the same limits as a clock time: hours to 23 and minutes to 59.
        QTest::addRow("offset hour 24") << "2026-12-14T13:05:00+24:00";
        QTest::addRow("offset minute 60") << "2026-12-14T13:05:00+01:60";
        // A decimal point calls for at least one digit after it.
        QTest::addRow("empty fraction") << "2026-12-14T13:05:00.Z";
        QTest::addRow("dangling colon") << "2026-12-14T13:";
        QTest::addRow("one-digit month") << "2026-1-14";
        QTest::addRow("bad separator") << "2026-12-14X13:05";
        // The whole text has to be used up; a valid beginning is not enough.
        QTest::addRow("trailing text") << "2026-12-14T13:05:00Zjunk";
        QTest::addRow("zone without digits") << "2026-12-14T13:05:00+";
    }

    void rejectsMalformedTexts()
    {
        QFETCH(QString, text);
        // Both entry points get the same text: one reports failure by an empty optional, the other
        // by an exception.
        QCOMPARE(hl::tryParseIsoDateTime(text), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(hl::DateTimeFormatError, hl::parseIsoDateTime(text));
    }

    void writes_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("asHeld");
        QTest::addColumn<QString>("standard");

        // The standard text keeps the Z of a UTC value but, as the next rows show, leaves out any
        // other offset.
        QTest::addRow("UTC value") << utc(2026, 12, 14, 13, 5) << "2026-12-14T13:05:00.000Z"
                                   << "2026-12-14T22:05:00.000+09:00"
                                   << "2026-12-14T13:05:00.000Z"
                                   << "2026-12-14 13:05:00.000Z";
        // 22:05:09.007 less nine hours is 13:05:09.007 UTC; the 7 ms have to be padded to three
        // digits.
        QTest::addRow("local value") << local(2026, 12, 14, 22, 5, 9, 7) << "2026-12-14T13:05:09.007Z"
                                     << "2026-12-14T22:05:09.007+09:00"
                                     << "2026-12-14T22:05:09.007+09:00"
                                     << "2026-12-14 22:05:09.007";
        // 07:35 at -05:30 is 13:05 UTC and so 22:05 in Seoul. Only the last two columns show the
        // value's own clock.
        QTest::addRow("fixed offset value")
            << QDateTime(QDate(2026, 12, 14), QTime(7, 35), Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60))
            << "2026-12-14T13:05:00.000Z"
            << "2026-12-14T22:05:00.000+09:00"
            << "2026-12-14T07:35:00.000-05:30"
            << "2026-12-14 07:35:00.000";
        // All four writers answer an invalid value with an empty text.
        QTest::addRow("invalid") << QDateTime() << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void writes()
    {
        QFETCH(QDateTime, value);
        // From here on utc and local are the fetched texts, hiding the helper functions of the
        // same names.
        QFETCH(QString, utc);
        QFETCH(QString, local);
        QFETCH(QString, asHeld);
        QFETCH(QString, standard);
        QCOMPARE(hl::toIsoUtc(value), utc);
        QCOMPARE(hl::toIsoLocal(value), local);
        QCOMPARE(hl::toIsoString(value), asHeld);
        QCOMPARE(hl::toStandardText(value), standard);
    }

    // Local rows would depend on the zone's historic mean time, so only UTC is checked here.
    void writesYearsOutsideFourDigits_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // Years up to 9999 take four digits; a longer one takes a plus sign and six digits, so
        // 12345 becomes +012345.
        QTest::addRow("small year padded") << utc(5, 1, 2, 3, 4) << "0005-01-02T03:04:00.000Z";
        QTest::addRow("five-digit year expanded") << utc(12345, 6, 7, 8, 9) << "+012345-06-07T08:09:00.000Z";
    }

    void writesYearsOutsideFourDigits()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(hl::toIsoUtc(value), expected);
        // The expanded year has to be readable too, not only writable.
        QCOMPARE(hl::parseIsoDateTime(expected), value);
    }

    void writtenTextsReadBackAsTheSameInstant_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addRow("local") << local(2026, 12, 14, 22, 5, 9, 7);
        // A single millisecond is lost if the fraction is dropped or not padded.
        QTest::addRow("utc") << utc(2026, 1, 1, 0, 0, 0, 1);
        // In Seoul this is 14:59:59.999 UTC; any rounding up would move it into the next year.
        QTest::addRow("end of year") << local(2026, 12, 31, 23, 59, 59, 999);
    }

    void writtenTextsReadBackAsTheSameInstant()
    {
        QFETCH(QDateTime, value);
        // Epoch milliseconds compare the instant alone, since a local value is read back as UTC.
        QCOMPARE(hl::parseIsoDateTime(hl::toIsoUtc(value)).toMSecsSinceEpoch(), value.toMSecsSinceEpoch());
        QCOMPARE(hl::parseIsoDateTime(hl::toIsoLocal(value)).toMSecsSinceEpoch(), value.toMSecsSinceEpoch());
    }

    // The offset written is the one in force at that instant, not today's.
    void localOffsetFollowsDaylightSaving_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // New York is four hours behind UTC in July and five in January, so noon UTC becomes 08:00
        // here and 07:00 in the next row.
        QTest::addRow("summer") << utc(2026, 7, 1, 12, 0) << "2026-07-01T08:00:00.000-04:00";
        QTest::addRow("winter") << utc(2026, 1, 15, 12, 0) << "2026-01-15T07:00:00.000-05:00";
    }

    void localOffsetFollowsDaylightSaving()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        // Nested inside the zone from init(): it remembers Seoul and restores it when the test
        // returns, before cleanup() restores the machine's zone.
        LocalZone newYork("America/New_York");
        QCOMPARE(hl::toIsoLocal(value), expected);
    }

private:
    // Held by pointer because a LocalZone cannot be copied and a fresh one is needed for each run.
    std::unique_ptr<LocalZone> m_zone;
};

HL_REGISTER_TEST(IsoDateTimeTest);
#include "tst_iso_date_time.moc"
