/*
 * Checks formatDatePattern() with one table of date, pattern and expected text, which Qt Test
 * feeds row by row to a single comparison. The rows cover field widths, 12-hour and 24-hour
 * clocks, names, fractions, quoting, and values that are not in UTC or not valid. A new case needs
 * only a new row.
 */
#include "base/time/date_pattern.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// UTC, so no local zone's daylight-saving gap can move a value.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class DatePatternTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data()
    {
        // The names and types here must match the QFETCH lines in formats().
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        // The month, day, hour, minute and second have one digit each and the milliseconds are 45,
        // so missing or unwanted zero padding shows up.
        const QDateTime friday = at(2024, 3, 1, 9, 5, 7, 45);
        QTest::addRow("date and minute") << friday << "yyyy-MM-dd HH:mm"
                                         << "2024-03-01 09:05";
        QTest::addRow("date only") << friday << "yyyy-MM-dd"
                                   << "2024-03-01";
        QTest::addRow("Korean short date") << friday << "yy년 M월 d일"
                                           << "24년 3월 1일";
        // A single M or d sets only a minimum width: 11 and 23 are not cut, while yy keeps the
        // last two digits of 2005 with their zero.
        QTest::addRow("Korean two-digit fields") << at(2005, 11, 23, 0, 0) << "yy년 M월 d일"
                                                 << "05년 11월 23일";
        QTest::addRow("month-day and time") << friday << "MM-dd HH:mm"
                                            << "03-01 09:05";
        QTest::addRow("hour and marker") << friday << "h a"
                                         << "9 AM";
        QTest::addRow("evening") << at(2024, 3, 1, 21, 30) << "h:mm a"
                                 << "9:30 PM";
        // The 12-hour clock has no hour 0, so 00:15 is written as 12:15 AM.
        QTest::addRow("midnight on 12-hour clock") << at(2024, 3, 1, 0, 15) << "h:mm a"
                                                   << "12:15 AM";
        QTest::addRow("noon on 12-hour clock") << at(2024, 3, 1, 12, 0) << "hh:mm a"
                                               << "12:00 PM";
        // k counts hours from 1 to 24 and K from 0 to 11, so midnight is 24 in one and 0 in the
        // other.
        QTest::addRow("k and K") << at(2024, 3, 1, 0, 0) << "k K"
                                 << "24 0";
        QTest::addRow("day of month") << friday << "d"
                                      << "1";
        // One to three letters all give the short name; the full name takes four.
        QTest::addRow("short day names") << friday << "E EE EEE"
                                         << "Fri Fri Fri";
        QTest::addRow("long day name") << friday << "EEEE"
                                       << "Friday";
        // QDate numbers Sunday 7, the end of its range, where a table of names is easily off by
        // one.
        QTest::addRow("Sunday") << at(2024, 3, 3, 0, 0) << "EEE"
                                << "Sun";
        // A single y gives the whole year, not its last digits.
        QTest::addRow("month names") << friday << "MMM d, y / MMMM"
                                     << "Mar 1, 2024 / March";
        // The short form has three letters, not "Sept".
        QTest::addRow("September") << at(2024, 9, 1, 0, 0) << "MMM MMMM"
                                   << "Sep September";
        // S is a decimal fraction, not a count of milliseconds: 0.045 s gives 0 with one digit,
        // 045 with three and 0450 with four.
        QTest::addRow("fraction digits") << friday << "ss.S ss.SSS ss.SSSS"
                                         << "07.0 07.045 07.0450";
        QTest::addRow("unpadded fields") << friday << "H:m:s"
                                         << "9:5:7";
        // 2024 is a leap year, so its last day is number 366.
        QTest::addRow("day of year") << at(2024, 12, 31, 0, 0) << "D"
                                     << "366";
        QTest::addRow("quoted literal") << friday << "yyyy-MM-dd'T'HH:mm"
                                        << "2024-03-01T09:05";
        // Two quotes stand for one, both inside a quoted part and outside it.
        QTest::addRow("doubled quote") << friday << "h 'o''clock', ''"
                                       << "9 o'clock, '";
        QTest::addRow("unclosed quote runs to the end") << friday << "d 'at noon"
                                                        << "1 at noon";
        // Q is copied as it stands, instead of being dropped or making the pattern invalid.
        QTest::addRow("letters without meaning copied") << friday << "yyyy QQ"
                                                        << "2024 QQ";
        // 23:30 at one hour behind UTC is 00:30 on March 2 in UTC; the text must show the value's
        // own fields.
        QTest::addRow("value formatted as held")
            << QDateTime(QDate(2024, 3, 1), QTime(23, 30), Qt::OffsetFromUTC, -3600) << "yyyy-MM-dd HH:mm"
            << "2024-03-01 23:30";
        // The fields are given and written in the same local zone, so the expected text holds on
        // any machine.
        QTest::addRow("local value") << QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::LocalTime)
                                     << "yyyy-MM-dd HH:mm"
                                     << "2024-03-01 12:00";
        // An invalid value gives an empty text, whatever the pattern.
        QTest::addRow("invalid value") << QDateTime() << "yyyy"
                                       << "";
    }

    void formats()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(hl::formatDatePattern(value, pattern), expected);
    }
};

HL_REGISTER_TEST(DatePatternTest);
#include "tst_date_pattern.moc"
