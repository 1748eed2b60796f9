// The pure rules under the calendar views: side-by-side lanes for overlapping appointments, the snap
// grid of drags and resizes, the periods of the views, and the time range on a tile.
#include "calendar_fixture.h"
#include "features/calendar/views/calendar_layout.h"
#include "features/calendar/views/calendar_view_kind.h"
#include "features/calendar/views/entry_drag.h"
#include "support/test_registry.h"

#include <QTest>

using hl::CalendarViewKind;
using hl::EntryDrag;
using hl::LanePlace;
using hl::TimeSpan;
using hl::test::decemberAt;

namespace {

// "9-11, 10:30-12" as spans in minutes.
QList<TimeSpan> spansOf(const QString &text)
{
    // A missing minutes part reads as an empty string and so as 0: "9" gives 540 and "10:30" gives
    // 630.
    const auto minutesOf = [](const QString &time) {
        const QStringList parts = time.trimmed().split(QLatin1Char(':'));
        return parts.value(0).toInt() * 60 + parts.value(1).toInt();
    };
    QList<TimeSpan> spans;
    // Empty parts are skipped, so a trailing comma adds no span.
    for (const QString &span : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Each span must hold a hyphen, since at(1) needs a second part.
        const QStringList ends = span.split(QLatin1Char('-'));
        // The spans keep the order they were written in, and the expected places of a row follow
        // that same order.
        spans.append({minutesOf(ends.at(0)), minutesOf(ends.at(1))});
    }
    return spans;
}

// Lane places as "0/2, 1/2".
QString placesText(const QList<LanePlace> &places)
{
    QStringList texts;
    // Lanes count from 0, so "1/2" is the second of two lanes.
    for (const LanePlace &place : places)
        texts.append(QStringLiteral("%1/%2").arg(place.lane).arg(place.lanes));
    return texts.join(QStringLiteral(", "));
}

} // namespace

// Each _data slot fills the table for the slot of the same name, which Qt Test runs once per row.
// The column names given to addColumn must match the names in QFETCH, and the values of a row must
// come in column order.
class CalendarLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Places are listed in input order, whatever lanes the spans end up in. The second number is
    // the width of the whole overlapping group, not of the moment a span starts.
    void lanes_data()
    {
        QTest::addColumn<QString>("spans");
        QTest::addColumn<QString>("places");
        QTest::newRow("alone") << "9-10"
                               << "0/1";
        QTest::newRow("apart") << "9-10, 11-12"
                               << "0/1, 0/1";
        // The end is exclusive: both spans touch minute 600, yet they do not count as overlapping
        // and each keeps the full width.
        QTest::newRow("one ends as the next begins") << "9-10, 10-11"
                                                     << "0/1, 0/1";
        QTest::newRow("two overlap") << "9-11, 10-12"
                                     << "0/2, 1/2";
        // Lanes go by start time, so 9-11 gets lane 0 although it is given second; the result
        // still answers 10-12 first.
        QTest::newRow("given in any order") << "10-12, 9-11"
                                            << "1/2, 0/2";
        // At 10:00 both earlier spans are still running, so the third needs a lane of its own.
        QTest::newRow("three at once") << "9-12, 9:30-11, 10-10:30"
                                       << "0/3, 1/3, 2/3";
        // The first and third never meet, so they share a lane, but the group is two wide.
        QTest::newRow("chain") << "9-11, 10-12, 11-13"
                               << "0/2, 1/2, 0/2";
        // Lane 1 is free again at 11, so 12-13 reuses it and the group stays two wide.
        QTest::newRow("long one beside short ones") << "9-17, 10-11, 12-13"
                                                    << "0/2, 1/2, 1/2";
        // The first group ends at 10:30. The span at 14 starts a new group, so its lane count goes
        // back to 1 and it is not squeezed by the morning.
        QTest::newRow("groups are counted apart") << "9-10, 9:30-10:30, 14-15"
                                                  << "0/2, 1/2, 0/1";
        // With equal starts the longer span takes the leftmost lane, here the second one given.
        QTest::newRow("same start, longer first") << "9-10, 9-12"
                                                  << "1/2, 0/2";
        // An empty span at 9 still counts as meeting 9-10, otherwise both would be drawn in the
        // same place. Being the shorter of two equal starts, it goes second.
        QTest::newRow("no length still takes a lane") << "9-9, 9-10"
                                                      << "1/2, 0/2";
    }

    void lanes()
    {
        QFETCH(QString, spans);
        QFETCH(QString, places);
        // Comparing the texts shows the whole layout when a row fails, not just the first wrong
        // lane.
        QCOMPARE(placesText(hl::layOutLanes(spansOf(spans))), places);
    }

    // The grid has a line every 15 minutes, and a time goes to the nearest one.
    void snapping_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("snapped");
        QTest::newRow("on the grid") << decemberAt(16, 10, 15) << decemberAt(16, 10, 15);
        QTest::newRow("down") << decemberAt(16, 10, 7) << decemberAt(16, 10, 0);
        // 10:07:30 is exactly between 10:00 and 10:15. Together with 10:07 going down and 10:08
        // going up, this row fixes the rounding to the second.
        QTest::newRow("halfway goes up") << decemberAt(16, 10, 7).addSecs(30) << decemberAt(16, 10, 15);
        QTest::newRow("up") << decemberAt(16, 10, 8) << decemberAt(16, 10, 15);
        // 23:53 is 8 minutes past 23:45 and 7 short of midnight, so the date has to change with
        // the time.
        QTest::newRow("into the next day") << decemberAt(16, 23, 53) << decemberAt(17, 0, 0);
    }

    void snapping()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, snapped);
        QCOMPARE(hl::snappedToGrid(time), snapped);
    }

    // The minutes are the signed distance of the pointer from where it was pressed. The mode
    // travels through the table as an int and is cast back in the test.
    void dragFollowsThePointer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<QDateTime>("newStart");
        QTest::addColumn<QDateTime>("newEnd");
        const auto move = int(EntryDrag::Mode::Move);
        const auto top = int(EntryDrag::Mode::ResizeStart);
        const auto bottom = int(EntryDrag::Mode::ResizeEnd);
        const QDateTime nine = decemberAt(16, 9);
        const QDateTime ten = decemberAt(16, 10);
        QTest::newRow("move an hour") << move << nine << ten << 60.0 << ten << decemberAt(16, 11);
        // 9:50 is 5 minutes from 9:45 and 10 from 10:00. The end is not snapped separately; it
        // follows at the old length.
        QTest::newRow("move snaps to the nearest step")
            << move << nine << ten << 50.0 << decemberAt(16, 9, 45) << decemberAt(16, 10, 45);
        QTest::newRow("move back") << move << nine << ten << -75.0 << decemberAt(16, 7, 45)
                                   << decemberAt(16, 8, 45);
        // 9:05 plus an hour is 10:05, which snaps to 10:00. The 85 minutes of length are kept, so
        // the end lands on 11:25, off the grid.
        QTest::newRow("move keeps an off-grid length")
            << move << decemberAt(16, 9, 5) << decemberAt(16, 10, 30) << 60.0 << ten
            << decemberAt(16, 11, 25);
        QTest::newRow("move into the next day")
            << move << nine << ten << 24.0 * 60 << decemberAt(17, 9) << decemberAt(17, 10);
        QTest::newRow("stretch the end") << bottom << nine << ten << 30.0 << nine << decemberAt(16, 10, 30);
        // 90 minutes back from 10:00 would be 8:30, before the start, so the end is held one
        // 15-minute step after 9:00.
        QTest::newRow("the end stops a step after the start")
            << bottom << nine << ten << -90.0 << nine << decemberAt(16, 9, 15);
        // 9:00 less 20 minutes is 8:40, nearer to 8:45 than to 8:30.
        QTest::newRow("stretch the start") << top << nine << ten << -20.0 << decemberAt(16, 8, 45) << ten;
        // The mirror case: 9:00 plus 90 minutes would pass the end at 10:00, so the start is held
        // at 9:45.
        QTest::newRow("the start stops a step before the end")
            << top << nine << ten << 90.0 << decemberAt(16, 9, 45) << ten;
    }

    void dragFollowsThePointer()
    {
        QFETCH(int, mode);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(double, minutes);
        QFETCH(QDateTime, newStart);
        QFETCH(QDateTime, newEnd);
        // The current times begin equal to the original ones, as for an appointment that has just
        // been pressed.
        EntryDrag drag{.id = QStringLiteral("a"),
                       .mode = EntryDrag::Mode(mode),
                       .originalStart = start,
                       .originalEnd = end,
                       .start = start,
                       .end = end};
        drag.follow(minutes);
        // Both ends are compared in every mode, so a resize that also shifted the opposite edge
        // would fail.
        QCOMPARE(drag.start, newStart);
        QCOMPARE(drag.end, newEnd);
    }

    // A period is its first day and its number of days. Weeks begin on Sunday, the work week on
    // Monday.
    void periods_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("days");
        const QDate wednesday(2026, 12, 16);
        QTest::newRow("day") << int(CalendarViewKind::Day) << wednesday << wednesday << 1;
        QTest::newRow("week from Sunday")
            << int(CalendarViewKind::Week) << wednesday << QDate(2026, 12, 13) << 7;
        // The 13th is itself a Sunday, so it must not fall back to the 6th.
        QTest::newRow("a Sunday starts its own week")
            << int(CalendarViewKind::Week) << QDate(2026, 12, 13) << QDate(2026, 12, 13) << 7;
        QTest::newRow("work week") << int(CalendarViewKind::WorkWeek) << wednesday << QDate(2026, 12, 14)
                                   << 5;
        // 1 December 2026 is a Tuesday, so the grid begins on Sunday 29 November and its 42 days
        // run to 9 January.
        QTest::newRow("month: six weeks from the Sunday before the 1st")
            << int(CalendarViewKind::Month) << wednesday << QDate(2026, 11, 29) << 42;
        QTest::newRow("timeline week")
            << int(CalendarViewKind::TimelineWeek) << wednesday << QDate(2026, 12, 13) << 7;
        // Unlike the month grid, the timeline month covers just the days of the month itself, so
        // its length varies: 31 here and 28 in the next row.
        QTest::newRow("timeline month")
            << int(CalendarViewKind::TimelineMonth) << wednesday << QDate(2026, 12, 1) << 31;
        QTest::newRow("timeline February")
            << int(CalendarViewKind::TimelineMonth) << QDate(2027, 2, 10) << QDate(2027, 2, 1) << 28;
    }

    void periods()
    {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(QDate, first);
        QFETCH(int, days);
        QCOMPARE(hl::calendarPeriodStart(CalendarViewKind(kind), date), first);
        QCOMPARE(hl::calendarPeriodDays(CalendarViewKind(kind), date), days);
    }

    // The direction is -1 for back and 1 for on; the view kind decides how far one step goes.
    void stepping_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QDate>("stepped");
        QTest::newRow("day back") << int(CalendarViewKind::Day) << QDate(2027, 1, 1) << -1
                                  << QDate(2026, 12, 31);
        QTest::newRow("week on") << int(CalendarViewKind::TimelineWeek) << QDate(2026, 12, 30) << 1
                                 << QDate(2027, 1, 6);
        // February 2027 has no 31st, so the step lands on its last day instead of running over
        // into March.
        QTest::newRow("month on from the 31st")
            << int(CalendarViewKind::Month) << QDate(2027, 1, 31) << 1 << QDate(2027, 2, 28);
        // A month on would be January of the year 10000; the date is held at the last day of 9999.
        QTest::newRow("not past the last day")
            << int(CalendarViewKind::Month) << QDate(9999, 12, 20) << 1 << QDate(9999, 12, 31);
        // A week before 3 January of year 1 would leave the range, so the date is held at its
        // first day.
        QTest::newRow("not before the first")
            << int(CalendarViewKind::Week) << QDate(1, 1, 3) << -1 << QDate(1, 1, 1);
    }

    void stepping()
    {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(int, direction);
        QFETCH(QDate, stepped);
        QCOMPARE(hl::calendarSteppedDate(CalendarViewKind(kind), date, direction), stepped);
    }

    void timeRange_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("two digits each") << decemberAt(16, 9, 5) << decemberAt(16, 10, 30) << "09:05-10:30";
        // Past midnight the text gives clock times alone, with no date to mark the next day.
        QTest::newRow("24-hour form") << decemberAt(16, 23, 0) << decemberAt(17, 0, 15) << "23:00-00:15";
    }

    void timeRange()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, text);
        QCOMPARE(
            hl::test::calendarEntry(QStringLiteral("a"), QStringLiteral("회의"), start, end).timeRangeText(),
            text);
    }
};

// The .moc include below has to stay: a Q_OBJECT class declared in a .cpp file gets its
// meta-object code that way.
HL_REGISTER_TEST(CalendarLayoutTest);

#include "tst_calendar_layout.moc"
