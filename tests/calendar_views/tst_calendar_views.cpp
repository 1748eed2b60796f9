// The calendar's painted views driven with the mouse: where overlapping appointments stand, what a
// month cell holds, which appointment a click reaches, the times a drag or a resize asks for, and
// that a new list changes the model by row without losing a drag in progress.
#include "calendar_fixture.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_header.h"
#include "features/calendar/views/calendar_layout.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/entry_tile_painter.h"
#include "features/calendar/views/month_view.h"
#include "features/calendar/views/resource_colour.h"
#include "features/calendar/views/time_slot_view.h"
#include "features/calendar/views/timeline_view.h"
#include "support/test_registry.h"
#include "ui/theme_palettes.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using hl::CalendarEntriesModel;
using hl::CalendarEntry;
using hl::CalendarScreen;
using hl::CalendarViewKind;
using hl::MonthView;
using hl::TimelineView;
using hl::TimeSlotView;
using hl::test::calendarEntry;
using hl::test::decemberAt;
using hl::test::friendId;
using hl::test::meId;

namespace {

// The two entries that most tests press, drag or look up by id.
const QString idA = QStringLiteral("a");
const QString idB = QStringLiteral("b");

// Wednesday: a and b overlap, c follows a, d stands alone.
QList<CalendarEntry> wednesdayEntries()
{
    // The order matters to the tests below: b must stay at index 1, where one test renames it, and
    // a must stay first, where another drops it with mid(1). In lanes, a and c share the left one,
    // b has the right one, and d is a group of its own.
    return {
        calendarEntry(idA, QStringLiteral("주간 회의"), decemberAt(16, 9), decemberAt(16, 11)),
        calendarEntry(idB, QStringLiteral("고객 통화"), decemberAt(16, 10), decemberAt(16, 12)),
        calendarEntry(QStringLiteral("c"), QStringLiteral("점심"), decemberAt(16, 11), decemberAt(16, 13)),
        calendarEntry(QStringLiteral("d"), QStringLiteral("코드 리뷰"), decemberAt(16, 14),
                      decemberAt(16, 15))};
}

// A week view of the week of 13 December, scrolled to 8 AM, showing the user's appointments.
struct WeekHost
{
    // The filter, days and rows are set before the view is shown, and the scrolling comes last,
    // once the view has its real size.
    WeekHost()
    {
        view.setOwnerFilter(meId);
        view.setDays(QDate(2026, 12, 13), 7);
        model.setRows(wednesdayEntries());
        hl::test::showPane(view);
        view.scrollToTime(QTime(8, 0));
    }

    // The mouse events go to the viewport, the widget that a scroll area paints on and that
    // entryRect measures in.
    QWidget *surface() { return view.viewport(); }

    // The model is declared before the view that refers to it: members are built in this order and
    // destroyed in reverse, so the model outlives the view.
    CalendarEntriesModel model;
    TimeSlotView view{model};
};

// A week timeline with two rows. Entry a is in both; b is the user's alone and overlaps a from
// 9:30, so the user's row has two lanes and the friend's row one.
struct TimelineHost
{
    TimelineHost()
    {
        view.setDays(QDate(2026, 12, 13), 7);
        view.setResources(hl::test::twoResources());
        model.setRows(
            {calendarEntry(idA, QStringLiteral("주간 회의"), decemberAt(16, 9), decemberAt(16, 10),
                           {meId, friendId}),
             calendarEntry(idB, QStringLiteral("고객 통화"), decemberAt(16, 9, 30), decemberAt(16, 11))});
        hl::test::showPane(view);
        // Puts 8 AM of the Wednesday at the left edge of the hours; the click on the friend's row
        // counts its pixels from there.
        view.scrollToTime(decemberAt(16, 8));
    }

    QWidget *surface() { return view.viewport(); }

    // Declared before the view for the same reason as in WeekHost.
    CalendarEntriesModel model;
    TimelineView view{model};
};

// Presses at `from`, goes past the click distance, moves to `to` and holds there.
void dragTo(QWidget *surface, QPoint from, QPoint to)
{
    // The button stays down at the end, so the caller can look at the drag in progress and has to
    // send the release itself, at the same point.
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // The first step is vertical and towards the target, 8 pixels up or down; for a target at the
    // same height it goes down.
    QTest::mouseMove(surface, from + QPoint(0, to.y() >= from.y() ? 8 : -8));
    // The last position alone should decide the result, whatever the step before it did.
    QTest::mouseMove(surface, to);
}

} // namespace

// The tests find a tile through entryRect or cellRect, send real mouse events to the viewport, and
// read the outcome from signal spies, the drag state or the model. QTRY_COMPARE runs the event
// loop until the signal has come, so a test holds whether the view emits at once or a little
// later.
class CalendarViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlappingEntriesStandSideBySide()
    {
        WeekHost host;
        const QRect a = host.view.entryRect(idA);
        const QRect b = host.view.entryRect(idB);
        const QRect c = host.view.entryRect(QStringLiteral("c"));
        const QRect d = host.view.entryRect(QStringLiteral("d"));
        // A null rect intersects nothing, so without this the overlap check would also pass with
        // no tiles at all.
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty() && !d.isEmpty());
        QVERIFY2(!a.intersects(b), "overlapping appointments cover each other");
        // The earlier start stands on the left.
        QVERIFY(b.left() > a.left());
        QCOMPARE(a.width(), b.width());
        // c follows a in the same lane; d overlaps nothing and takes the whole day.
        QCOMPARE(c.left(), a.left());
        // A lone entry gets both lanes' width; the 4 pixels allow for the gaps between tiles.
        QVERIFY(d.width() > 2 * a.width() - 4);
        // 40 pixels an hour: a runs two hours.
        QCOMPARE(a.height(), 2 * TimeSlotView::hourHeight);
        // b starts one hour after a, so its top is one hour height lower.
        QCOMPARE(b.top() - a.top(), TimeSlotView::hourHeight);
    }

    // The two heights stand on either side of the limit, so a shift of one pixel in either
    // direction fails a row.
    void shortTilesPutTimeBesideTheSubject_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("secondLine");
        QTest::newRow("39 high: one row") << 39 << false;
        QTest::newRow("40 high: two lines") << 40 << true;
    }

    void shortTilesPutTimeBesideTheSubject()
    {
        QFETCH(int, height);
        QFETCH(bool, secondLine);
        // Painted straight into an image, without a view, so the height can be set to the exact
        // pixel. The black ground keeps untouched pixels out of the count of white ones.
        QImage picture(240, height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        const hl::EntryTilePainter tiles(QFont{});
        const CalendarEntry entry =
            calendarEntry(idA, QStringLiteral("주간 회의"), decemberAt(16, 9, 5), decemberAt(16, 10, 30));
        tiles.paint(painter, QRectF(0, 0, 240, height), entry, entry.start, entry.end);
        // The painter has to finish before the pixels are read.
        painter.end();
        // White text below the first line's height means the time stands on a second line.
        int whiteBelow = 0;
        // The first 21 rows, 0 to 20, are left to the first line of text.
        for (int y = 21; y < height; ++y) {
            for (int x = 0; x < picture.width(); ++x)
                whiteBelow += qGray(picture.pixel(x, y)) > 200 ? 1 : 0;
        }
        // Only whether there is text matters, not how much, so the test does not depend on the
        // exact shapes of the glyphs.
        QCOMPARE(whiteBelow > 0, secondLine);
    }

    // A cell shows at most three chips and counts the rest: five give 3 and "+2". Exactly three
    // give no text at all, not "+0".
    void monthCellsHoldThreeChips_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chips");
        QTest::addColumn<QString>("more");
        QTest::newRow("five") << 5 << 3 << "+2";
        QTest::newRow("four") << 4 << 3 << "+1";
        QTest::newRow("three") << 3 << 3 << "";
        QTest::newRow("one") << 1 << 1 << "";
    }

    void monthCellsHoldThreeChips()
    {
        QFETCH(int, count);
        QFETCH(int, chips);
        QFETCH(QString, more);
        CalendarEntriesModel model;
        MonthView view(model);
        view.setOwnerFilter(meId);
        view.setMonth(QDate(2026, 12, 1));
        QList<CalendarEntry> entries;
        // Given latest first: the chips go by start.
        for (int i = count - 1; i >= 0; --i)
            entries.append(calendarEntry(QStringLiteral("e%1").arg(i), QStringLiteral("일정 %1").arg(i),
                                         decemberAt(16, 9 + i), decemberAt(16, 10 + i)));
        // Shown on its first day only, and not someone else's.
        entries.append(calendarEntry(QStringLiteral("long"), QStringLiteral("출장"), decemberAt(15, 9),
                                     decemberAt(17, 18)));
        // It starts at 8, before e0, so if the owner filter let it through it would take the first
        // chip and fail the check on e0.
        entries.append(calendarEntry(QStringLiteral("theirs"), QStringLiteral("남의 일정"), decemberAt(16, 8),
                                     decemberAt(16, 9), {friendId}));
        model.setRows(entries);
        hl::test::showPane(view);

        // Neither the long entry nor the friend's may show up here, in the chips or in the count
        // behind "+2".
        const MonthView::CellContent content = view.cellContent(QDate(2026, 12, 16));
        QCOMPARE(content.chips.size(), chips);
        // e0 was added last of its series, so finding it first proves the sorting by start.
        QCOMPARE(content.chips.value(0), QStringLiteral("e0"));
        QCOMPARE(MonthView::moreText(content.more), more);
        // The long entry covers three days but has a chip on the 15th alone; the 17th, its last
        // day, stays empty.
        QCOMPARE(view.cellContent(QDate(2026, 12, 15)).chips, QStringList{QStringLiteral("long")});
        QVERIFY(view.cellContent(QDate(2026, 12, 17)).chips.isEmpty());
    }

    // The week rows leave the resource empty because a week tile is found by its id alone; the
    // timeline needs the row as well.
    void aClickReachesTheEntryUnderIt_data()
    {
        QTest::addColumn<bool>("timeline");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("resourceId");
        QTest::newRow("week, left of two") << false << idA << QString();
        QTest::newRow("week, right of two") << false << idB << QString();
        QTest::newRow("timeline, own row, lower lane") << true << idB << meId;
        QTest::newRow("timeline, friend's row") << true << idA << friendId;
    }

    void aClickReachesTheEntryUnderIt()
    {
        QFETCH(bool, timeline);
        QFETCH(QString, id);
        QFETCH(QString, resourceId);
        WeekHost week;
        TimelineHost line;
        // The two views are different types, so one branch is cast to the common base and the
        // other converts to it.
        hl::CalendarPane &pane = timeline ? static_cast<hl::CalendarPane &>(line.view) : week.view;
        const QRect rect = timeline ? line.view.entryRect(id, resourceId) : week.view.entryRect(id);
        QVERIFY(!rect.isEmpty());
        // Hit testing must agree with the tile's own rect before the click is worth sending.
        QCOMPARE(pane.entryAt(rect.center()), id);
        QSignalSpy clicked(&pane, &hl::CalendarPane::entryClicked);
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), id);
    }

    // In the offset, y is in pixels and x in day columns. At 40 pixels an hour, 40 pixels are 60
    // minutes and 50 are 75.
    void aDragMovesBySnappedSteps_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("one hour down") << QPoint(0, 40) << decemberAt(16, 10) << decemberAt(16, 12);
        QTest::newRow("75 minutes down") << QPoint(0, 50) << decemberAt(16, 10, 15) << decemberAt(16, 12, 15);
        // 33 pixels up are 49.5 minutes, which gives 8:10:30; that is 4.5 minutes from 8:15 and
        // 10.5 from 8:00.
        QTest::newRow("an odd distance up snaps")
            << QPoint(0, -33) << decemberAt(16, 8, 15) << decemberAt(16, 10, 15);
        QTest::newRow("to the next day") << QPoint(1, 0) << decemberAt(17, 9) << decemberAt(17, 11);
    }

    void aDragMovesBySnappedSteps()
    {
        QFETCH(QPoint, offset);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        WeekHost host;
        const QRect a = host.view.entryRect(idA);
        // The centre is well away from the edges, so the press begins a move and not a resize.
        const QPoint from = a.center();
        // A horizontal offset of 1 stands for a day column.
        const int column = host.view.viewport()->width() - TimeSlotView::gutterWidth;
        // The width above is that of all seven days, so a seventh of it is one day. Multiplying
        // before dividing keeps the rounding under a pixel.
        const QPoint to = from + QPoint(offset.x() * column / 7, offset.y());
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        dragTo(host.surface(), from, to);
        // While held, the view shows where it would go and asks for nothing.
        QVERIFY(host.view.drag().active);
        // The times are already snapped while the button is down, and the release must then ask
        // for exactly these.
        QCOMPARE(host.view.drag().start, start);
        QCOMPARE(host.view.drag().end, end);
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, to);
        // One drag asks once.
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), idA);
        QCOMPARE(moved.at(0).at(1).toDateTime(), start);
        QCOMPARE(moved.at(0).at(2).toDateTime(), end);
        // The view does not write: the model still has the old times until a new list comes.
        QCOMPARE(host.model.rowAt(host.model.rowOfKey(idA)).start, decemberAt(16, 9));
    }

    // The scrolling goes on without any mouse movement, so the start has to follow the scroll bar
    // as well as the pointer.
    void holdingADragAtTheEdgeScrolls()
    {
        WeekHost host;
        QScrollBar *bar = host.view.verticalScrollBar();
        const int scrolledAtPress = bar->value();
        const QPoint from = host.view.entryRect(idA).center();
        // 4 pixels above the bottom of the viewport, near enough to the edge to set off the
        // scrolling.
        const QPoint edge(from.x(), host.surface()->height() - 4);
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        dragTo(host.surface(), from, edge);
        // Read before the event loop runs again, as the mark that the scrolled result has to pass.
        const QDateTime byPointerAlone = host.view.drag().start;
        // Held there, the hours scroll under the pointer and the appointment goes on with them.
        QTRY_VERIFY(bar->value() >= scrolledAtPress + 2 * TimeSlotView::hourHeight);
        // Two hours scrolled are 80 pixels, and the held appointment must have moved on by at
        // least as much time.
        QTRY_VERIFY(host.view.drag().start >= byPointerAlone.addSecs(2 * 3600));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, edge);
        // Read right after the release, as the position that belongs to the requested time.
        const int scrolledAtRelease = bar->value();
        QTRY_COMPARE(moved.size(), 1);
        const QDateTime start = moved.at(0).at(1).toDateTime();
        QVERIFY(start >= byPointerAlone.addSecs(2 * 3600));
        // The pointer's distance, counting what scrolled, decides the time.
        const double minutes =
            double(edge.y() - from.y() + scrolledAtRelease - scrolledAtPress) * 60 / TimeSlotView::hourHeight;
        // For example, 200 pixels of pointer and 90 scrolled make 290 pixels, or 435 minutes: 9:00
        // becomes 16:15.
        QCOMPARE(start, hl::snappedToGrid(decemberAt(16, 9).addSecs(qint64(minutes * 60))));
        // The release must also end the scrolling.
        QCOMPARE(bar->value(), scrolledAtRelease);
    }

    void anEdgeDragResizes_data()
    {
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // 20 pixels are 30 minutes, so 11:00 becomes 11:30.
        QTest::newRow("bottom down half an hour")
            << true << 20 << decemberAt(16, 9) << decemberAt(16, 11, 30);
        // 120 pixels up are three hours, which would put the end at 8:00, before the start. It is
        // held one step after 9:00 instead.
        QTest::newRow("bottom up past the start keeps a step")
            << true << -120 << decemberAt(16, 9) << decemberAt(16, 9, 15);
        QTest::newRow("top up an hour") << false << -40 << decemberAt(16, 8) << decemberAt(16, 11);
        // 17 pixels are 25.5 minutes: 9:25:30 snaps to 9:30.
        QTest::newRow("top down 25 minutes snaps")
            << false << 17 << decemberAt(16, 9, 30) << decemberAt(16, 11);
    }

    void anEdgeDragResizes()
    {
        QFETCH(bool, bottom);
        QFETCH(int, dy);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        WeekHost host;
        const QRect a = host.view.entryRect(idA);
        // QRect counts its last row as bottom, so both points lie just inside the tile, one pixel
        // in from the edge.
        const QPoint from(a.center().x(), bottom ? a.bottom() - 1 : a.top() + 1);
        QSignalSpy resized(&host.view, &hl::CalendarPane::resizeRequested);
        // Watched as well, because grabbing an edge must not also count as a move.
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        dragTo(host.surface(), from, from + QPoint(0, dy));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, from + QPoint(0, dy));
        QTRY_COMPARE(resized.size(), 1);
        QCOMPARE(resized.at(0).at(0).toString(), idA);
        QCOMPARE(resized.at(0).at(1).toDateTime(), start);
        QCOMPARE(resized.at(0).at(2).toDateTime(), end);
        QCOMPARE(moved.size(), 0);
    }

    void timelineDragsAlongTheRow()
    {
        TimelineHost host;
        // The user's own tile of a; the friend has one too, and the request has to name the row
        // that was dragged.
        const QRect a = host.view.entryRect(idA, meId);
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        QSignalSpy resized(&host.view, &hl::CalendarPane::resizeRequested);
        // 60 pixels an hour: 90 pixels to the right is an hour and a half later.
        const QPoint from = a.center();
        // The steps are sent by hand because dragTo sets off vertically, while time runs to the
        // right here.
        QTest::mousePress(host.surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(host.surface(), from + QPoint(10, 0));
        QTest::mouseMove(host.surface(), from + QPoint(90, 0));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, from + QPoint(90, 0));
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(1).toDateTime(), decemberAt(16, 10, 30));
        QCOMPARE(moved.at(0).at(2).toDateTime(), decemberAt(16, 11, 30));
        // The fourth argument carries the resource of the row.
        QCOMPARE(moved.at(0).at(3).toString(), meId);

        // The right edge stretches the end.
        const QPoint edge(a.right() - 1, a.center().y());
        // The rect taken at the start still holds: the first drag only asked for a move, and the
        // model, with it the tile, did not change.
        QTest::mousePress(host.surface(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(host.surface(), edge + QPoint(10, 0));
        QTest::mouseMove(host.surface(), edge + QPoint(30, 0));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, edge + QPoint(30, 0));
        QTRY_COMPARE(resized.size(), 1);
        // 30 pixels are half an hour on the end alone; the start stays at 9:00.
        QCOMPARE(resized.at(0).at(1).toDateTime(), decemberAt(16, 9));
        QCOMPARE(resized.at(0).at(2).toDateTime(), decemberAt(16, 10, 30));
    }

    // The drag changes the date and keeps the time of day. The start at 9:05 is off the 15-minute
    // grid on purpose: it must arrive on Friday as 9:05 and not as 9:00.
    void aMonthChipDragsByWholeDays()
    {
        CalendarEntriesModel model;
        MonthView view(model);
        view.setOwnerFilter(meId);
        view.setMonth(QDate(2026, 12, 1));
        model.setRows(
            {calendarEntry(idA, QStringLiteral("주간 회의"), decemberAt(16, 9, 5), decemberAt(16, 10))});
        hl::test::showPane(view);
        QSignalSpy moved(&view, &hl::CalendarPane::moveRequested);
        QSignalSpy chosen(&view, &hl::CalendarPane::dateActivated);
        const QRect wednesday = view.cellRect(QDate(2026, 12, 16));
        // Chips begin 24 pixels below the top of the cell, so this is the middle of the first one.
        const QPoint chip(wednesday.center().x(), wednesday.top() + 24 + MonthView::chipHeight / 2);
        QCOMPARE(view.entryAt(chip), idA);
        const QPoint friday = view.cellRect(QDate(2026, 12, 18)).center();
        dragTo(view.viewport(), chip, friday);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, friday);
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(1).toDateTime(), decemberAt(18, 9, 5));
        QCOMPARE(moved.at(0).at(2).toDateTime(), decemberAt(18, 10));
        // A chip that was dragged must not open a day as a click would.
        QCOMPARE(chosen.size(), 0);
    }

    // A single click (a tap) on empty time asks for a new appointment there; a double click asks once.
    void aClickOnEmptyTimeAsksForANewEntry_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("click") << false;
        QTest::newRow("double click") << true;
    }

    void aClickOnEmptyTimeAsksForANewEntry()
    {
        QFETCH(bool, doubleClick);
        // A double click comes as a press and release, then the double click and its release.
        const auto click = [doubleClick](QWidget *surface, const QPoint &pos) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, pos);
            if (doubleClick) {
                QTest::mouseDClick(surface, Qt::LeftButton, {}, pos);
                QTest::mouseRelease(surface, Qt::LeftButton, {}, pos);
            }
        };
        WeekHost week;
        QSignalSpy asked(&week.view, &hl::CalendarPane::newEntryRequested);
        // Thursday, 14:30 (8 AM is at the top).
        const int column = (week.view.viewport()->width() - TimeSlotView::gutterWidth) / 7;
        const QPoint thursday(TimeSlotView::gutterWidth + 4 * column + column / 2,
                              TimeSlotView::headerHeight + int(6.5 * TimeSlotView::hourHeight));
        // Thursday has no entries in this list; on a tile the click would mean something else.
        QVERIFY(week.view.entryAt(thursday).isEmpty());
        click(week.surface(), thursday);
        QTRY_COMPARE(asked.size(), 1);
        // The point is 6.5 hours below 8 AM, so at 14:30, and the new entry starts with the hour
        // it falls in, 14:00.
        QCOMPARE(asked.at(0).at(0).toDateTime(), decemberAt(17, 14));
        // In the week the new entry belongs to the user whose appointments are shown.
        QCOMPARE(asked.at(0).at(1).toString(), meId);

        TimelineHost line;
        QSignalSpy lineAsked(&line.view, &hl::CalendarPane::newEntryRequested);
        // The friend's row, 13:xx on the Wednesday (8 AM at the left).
        const QPoint friendsRow(TimelineView::resourcePanelWidth + 5 * TimelineView::hourWidth + 20,
                                TimelineView::headerHeight + TimelineView::rowHeight + 30);
        // Five hours and 20 pixels right of 8 AM is 13:20, and one row height down leaves the
        // user's own row.
        click(line.surface(), friendsRow);
        QTRY_COMPARE(lineAsked.size(), 1);
        QCOMPARE(lineAsked.at(0).at(0).toDateTime(), decemberAt(16, 13));
        QCOMPARE(lineAsked.at(0).at(1).toString(), friendId);
        // Gives a late second request time to arrive, so that the counts below show a double click
        // asked just once.
        QTest::qWait(20);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(lineAsked.size(), 1);
    }

    // A press on empty time that is dragged away is no click.
    void aDragOverEmptyTimeAsksForNothing()
    {
        WeekHost week;
        QSignalSpy asked(&week.view, &hl::CalendarPane::newEntryRequested);
        const int column = (week.view.viewport()->width() - TimeSlotView::gutterWidth) / 7;
        const QPoint from(TimeSlotView::gutterWidth + 4 * column + column / 2,
                          TimeSlotView::headerHeight + int(6.5 * TimeSlotView::hourHeight));
        // Three hours down, 120 pixels, which is far more than a click may wander.
        const QPoint to = from + QPoint(0, 3 * TimeSlotView::hourHeight);
        // The press has to begin on empty time; on a tile it would be a drag of that entry.
        QVERIFY(week.view.entryAt(from).isEmpty());
        QTest::mousePress(week.surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(week.surface(), to);
        QTest::mouseRelease(week.surface(), Qt::LeftButton, {}, to);
        // There is no signal to wait for, so a short run of the event loop gives a wrong one the
        // chance to come.
        QTest::qWait(20);
        QCOMPARE(asked.size(), 0);
    }

    // Two things have to hold together: the model reports only the row that differs, and the view
    // keeps the drag through that report. A reset or a removal would be a reason to let go of the
    // held entry.
    void aNewListChangesRowsAndKeepsTheDrag()
    {
        WeekHost host;
        QSignalSpy reset(&host.model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&host.model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&host.model, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        const QPoint from = host.view.entryRect(idA).center();
        // Held one hour down, and not yet released.
        dragTo(host.surface(), from, from + QPoint(0, 40));

        // Someone renames b while a is held.
        QList<CalendarEntry> entries = wednesdayEntries();
        entries[1].subject = QStringLiteral("고객 통화 (변경)");
        host.model.setRows(entries);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 0);
        // The renamed b, at row 1, is the only difference between the lists, so one change is all
        // that may be reported.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QVERIFY(host.view.drag().active);

        // The drag goes on from the original press: 80 pixels in all are two hours, so a starts at
        // 11:00.
        QTest::mouseMove(host.surface(), from + QPoint(0, 80));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, from + QPoint(0, 80));
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), idA);
        QCOMPARE(moved.at(0).at(1).toDateTime(), decemberAt(16, 11));
    }

    void anEntryGoneWhileHeldAsksForNothing()
    {
        WeekHost host;
        QSignalSpy moved(&host.view, &hl::CalendarPane::moveRequested);
        QSignalSpy clicked(&host.view, &hl::CalendarPane::entryClicked);
        const QPoint from = host.view.entryRect(idA).center();
        dragTo(host.surface(), from, from + QPoint(0, 40));
        // Leaves out the first entry, a, which is the one being held.
        host.model.setRows(wednesdayEntries().mid(1));
        QTest::mouseRelease(host.surface(), Qt::LeftButton, {}, from + QPoint(0, 40));
        // A click afterwards is answered, so anything asked before it would have come first.
        const QPoint b = host.view.entryRect(idB).center();
        // b is still in the list, so its click is answered, and the wait below ends on that.
        QTest::mouseClick(host.surface(), Qt::LeftButton, {}, b);
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(moved.size(), 0);
    }

    // The timeline has a row for each user and shows the friend's entry. Month and Day show only
    // those of the signed-in user, so the same list has to look different from one view to the
    // next.
    void theScreenShowsOwnEntriesInDayAndMonthOnly()
    {
        CalendarScreen screen;
        screen.setClock(&hl::test::fixedNow);
        screen.setSignedInUserId(meId);
        screen.setResources(hl::test::twoResources());
        screen.entriesModel().setRows(
            {calendarEntry(idA, QStringLiteral("내 일정"), decemberAt(16, 9), decemberAt(16, 10), {meId}),
             calendarEntry(idB, QStringLiteral("친구 일정"), decemberAt(16, 12), decemberAt(16, 13),
                           {friendId})});
        screen.setDisplayDate(QDate(2026, 12, 16));
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // No view has been set yet, so this is the one the screen opens with.
        QCOMPARE(screen.view(), CalendarViewKind::TimelineWeek);
        QVERIFY(!screen.timelineView().entryRect(idB, friendId).isEmpty());

        screen.setView(CalendarViewKind::Month);
        // The friend's entry on the same day is left out and is not a chip.
        QCOMPARE(screen.monthView().cellContent(QDate(2026, 12, 16)).chips, QStringList{idA});

        // A click on the cell, on its chip too, opens that day.
        const QRect cell = screen.monthView().cellRect(QDate(2026, 12, 16));
        const QPoint chip(cell.center().x(), cell.top() + 24 + MonthView::chipHeight / 2);
        QCOMPARE(screen.monthView().entryAt(chip), idA);
        QTest::mouseClick(screen.monthView().viewport(), Qt::LeftButton, {}, chip);
        // The click changes both the view and the date, without a call to setView.
        QTRY_COMPARE(screen.view(), CalendarViewKind::Day);
        QCOMPARE(screen.displayDate(), QDate(2026, 12, 16));
        QVERIFY(!screen.timeSlotView().entryRect(idA).isEmpty());
        // The owner filter holds in the Day view too, although the model still has both entries.
        QVERIFY(screen.timeSlotView().entryRect(idB).isEmpty());
    }

    void theHeaderNavigates()
    {
        CalendarScreen screen;
        // The Today button goes by this clock, so the last check does not depend on the real date.
        screen.setClock(&hl::test::fixedNow);
        screen.setDisplayDate(QDate(2026, 12, 16));
        screen.setView(CalendarViewKind::Month);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(screen.header().title(), QStringLiteral("December 2026"));
        // The buttons are found by object name, so renaming one in the header breaks this test.
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("calendarNext")), Qt::LeftButton);
        QCOMPARE(screen.displayDate(), QDate(2027, 1, 16));
        QCOMPARE(screen.header().title(), QStringLiteral("January 2027"));
        // 1 January 2027 is a Friday, so the six weeks begin on Sunday 27 December.
        QCOMPARE(screen.monthView().firstDay(), QDate(2026, 12, 27));
        screen.setView(CalendarViewKind::TimelineWeek);
        // The change of view keeps the date at 16 January, in the week of the 10th; one step back
        // is the week of the 3rd.
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("calendarPrevious")), Qt::LeftButton);
        QCOMPARE(screen.timelineView().firstDay(), QDate(2027, 1, 3));
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("calendarToday")), Qt::LeftButton);
        // Back to the week of the fixed 16 December, still in the timeline.
        QCOMPARE(screen.timelineView().firstDay(), QDate(2026, 12, 13));
    }

    // A person's row keeps its colour from one start to the next: the pick depends on the id alone,
    // not on the hash seed of the process (run with another QT_HASH_SEED and it still holds).
    void aRowColourIsFixedByTheUserId_data()
    {
        // The indexes are pinned results. A change to the way an id is hashed, or to the order or
        // length of the palette, moves people to other colours and shows up here.
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("paletteIndex");
        QTest::newRow("uuid 550e…") << "550e8400-e29b-41d4-a716-446655440000" << 19;
        QTest::newRow("uuid 6ba7…") << "6ba7b810-9dad-11d1-80b4-00c04fd430c8" << 8;
        QTest::newRow("Hangul") << "김민수" << 4;
        QTest::newRow("a name") << "user-1" << 9;
        QTest::newRow("one letter") << "c" << 1;
    }

    void aRowColourIsFixedByTheUserId()
    {
        QFETCH(QString, userId);
        QFETCH(int, paletteIndex);
        // at() needs an index inside the palette, so it must hold at least 20 colours for the
        // first row.
        QCOMPARE(hl::resourceColourOf(userId), hl::theme::appointmentPalette().at(paletteIndex));
    }
};

HL_REGISTER_TEST(CalendarViewsTest);

#include "tst_calendar_views.moc"
