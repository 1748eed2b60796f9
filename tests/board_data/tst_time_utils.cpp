/*
 * Feeds pairs of written and edited times into the two text functions and compares the Korean
 * results exactly. The table works with distances in seconds before a fixed moment, and its rows
 * sit on or near the points where the unit or the wording changes. A separate test covers a time
 * given in UTC.
 */
#include "features/board/models/time_utils.h"
#include "support/test_registry.h"

#include <QTest>

using hl::TimeUtils;

// The relative time texts of posts, against a fixed "now".
class TimeUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<qint64>("writtenAgo"); // seconds before now
        QTest::addColumn<qint64>("editedAgo");  // seconds before now; equal to writtenAgo when never edited
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("detailed");

        constexpr qint64 minute = 60;
        constexpr qint64 hour = 60 * minute;
        constexpr qint64 day = 24 * hour;
        // The qint64 parameters matter: a data row only takes values of exactly the column's type,
        // and a plain int would not match.
        const auto row = [](const char *name, qint64 written, qint64 edited, const char *display,
                            const char *detailed) {
            QTest::newRow(name) << written << edited << QString::fromUtf8(display)
                                << QString::fromUtf8(detailed);
        };
        row("59 seconds", 59, 59, "방금전 작성됨", "방금전 작성됨");
        row("60 seconds", 60, 60, "1분전 작성됨", "1분전 작성됨");
        // A negative distance puts the time 30 seconds after now; it reads as "just now".
        row("in the future", -30, -30, "방금전 작성됨", "방금전 작성됨");
        // Units are cut off, not rounded: 3 hours 59 minutes is still 3 hours.
        row("3 hours", 3 * hour + 59 * minute, 3 * hour + 59 * minute, "3시간전 작성됨", "3시간전 작성됨");
        row("saved again after 1:59", 5 * hour, 5 * hour - 119, "5시간전 작성됨", "5시간전 작성됨");
        // From 120 seconds after writing, a save counts as an edit, and the age runs from it: 5
        // hours less 2 minutes is 4:58, shown as 4 hours. At 119 seconds the post still counts as
        // unedited.
        row("saved again after 2:00", 5 * hour, 5 * hour - 120, "4시간전 수정됨", "4시간전 수정됨");
        row("6 days 23 hours", 6 * day + 23 * hour, 6 * day + 23 * hour, "6일전 작성됨", "6일전 작성됨");
        row("7 days", 7 * day, 7 * day, "1주전 작성됨", "1주전 작성됨");
        row("27 days", 27 * day, 27 * day, "3주전 작성됨", "3주전 작성됨");
        // The two texts part here: 29 / 7 gives 4 weeks, while the detailed one turns to the date,
        // 29 days before 16 December.
        row("29 days", 29 * day, 29 * day, "4주전 작성됨", "26년 11월 17일에 작성됨");
        row("30 days", 30 * day, 30 * day, "1달전 작성됨", "26년 11월 16일에 작성됨");
        row("edited 40 days ago", 50 * day, 40 * day, "1달전 수정됨", "26년 11월 6일에 수정됨");
        // Months are 30 days, so 364 / 30 gives 12; years only begin at 365 days.
        row("364 days", 364 * day, 364 * day, "12달전 작성됨", "25년 12월 17일에 작성됨");
        row("365 days", 365 * day, 365 * day, "1년전 작성됨", "25년 12월 16일에 작성됨");
        // 3295 days: divided by 365 that is 9 years, but the date follows the calendar. Nine
        // calendar years with two leap days are 3287 days, so it falls 8 days before 16 December
        // 2017.
        row("9 years", 9 * 365 * day + 10 * day, 9 * 365 * day + 10 * day, "9년전 작성됨",
            "17년 12월 8일에 작성됨");
    }

    void texts()
    {
        QFETCH(qint64, writtenAgo);
        QFETCH(qint64, editedAgo);
        QFETCH(QString, display);
        QFETCH(QString, detailed);
        // A fixed now keeps the expected dates the same on whichever day the test runs.
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        const QDateTime written = now.addSecs(-writtenAgo);
        const QDateTime edited = now.addSecs(-editedAgo);
        QCOMPARE(TimeUtils::getDisplayTime(written, edited, now), display);
        QCOMPARE(TimeUtils::getDetailedTime(written, edited, now), detailed);
    }

    void aTimeReadInUtcShowsItsLocalDate()
    {
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        // toUTC() keeps the moment and changes only how it is expressed, so the text must match
        // the one for the local time: 40 days back is 6 November.
        const QDateTime written = now.addDays(-40).toUTC();
        QCOMPARE(TimeUtils::getDetailedTime(written, written, now), QStringLiteral("26년 11월 6일에 작성됨"));
    }
};

HL_REGISTER_TEST(TimeUtilsTest);
#include "tst_time_utils.moc"
