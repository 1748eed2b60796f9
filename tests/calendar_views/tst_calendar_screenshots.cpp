// Pictures of the calendar's views for a person to look at (in the test output folder): a week and
// a month with overlapping appointments, and the timeline with two resource rows. Each must be
// painted, and its Korean subjects drawn with real Hangul glyphs.
#include "calendar_fixture.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/month_view.h"
#include "features/calendar/views/time_slot_view.h"
#include "features/calendar/views/timeline_view.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QFontMetrics>
#include <QTest>

using hl::CalendarEntry;
using hl::CalendarScreen;
using hl::CalendarViewKind;
using hl::test::calendarEntry;
using hl::test::decemberAt;
using hl::test::friendId;
using hl::test::meId;

namespace {

// Used both for the entry and for the text looked for in the week's picture, so the two cannot
// drift apart.
const QString weeklySubject = QStringLiteral("주간 회의");

// On the 16th the user's own a, b and c form a chain: b overlaps both, while c starts as a ends.
// Entry h meets a in the friend's row only, g is the friend's alone, and f runs across midnight
// from the 18th to the 19th.
QList<CalendarEntry> busyWeek()
{
    QList<CalendarEntry> entries{
        calendarEntry(QStringLiteral("a"), weeklySubject, decemberAt(16, 9), decemberAt(16, 11),
                      {meId, friendId}),
        calendarEntry(QStringLiteral("b"), QStringLiteral("고객 통화"), decemberAt(16, 10),
                      decemberAt(16, 12)),
        calendarEntry(QStringLiteral("c"), QStringLiteral("점심 약속"), decemberAt(16, 11),
                      decemberAt(16, 12, 30)),
        calendarEntry(QStringLiteral("d"), QStringLiteral("코드 리뷰"), decemberAt(14, 13),
                      decemberAt(14, 13, 30)),
        calendarEntry(QStringLiteral("e"), QStringLiteral("디자인 검토"), decemberAt(17, 9, 5),
                      decemberAt(17, 10, 30)),
        calendarEntry(QStringLiteral("f"), QStringLiteral("야간 배포"), decemberAt(18, 22),
                      decemberAt(19, 2)),
        calendarEntry(QStringLiteral("g"), QStringLiteral("운동"), decemberAt(15, 8), decemberAt(15, 9),
                      {friendId}),
        calendarEntry(QStringLiteral("h"), QStringLiteral("친구와 저녁"), decemberAt(16, 9, 30),
                      decemberAt(16, 10, 30), {friendId}),
    };
    // Five on the 22nd, for the month's "+2".
    for (int i = 0; i < 5; ++i)
        entries.append(calendarEntry(QStringLiteral("m%1").arg(i), QStringLiteral("업무 %1").arg(i + 1),
                                     decemberAt(22, 9 + i), decemberAt(22, 10 + i)));
    // The five on the 22nd run back to back from 9 to 14, so the one numbered 1 comes first in the
    // cell.
    return entries;
}

// The calendar page over the busy week, signed in, on 16 December 2026.
struct ScreenHost
{
    // Sets the whole state before the window is shown, then waits for it, because the tests ask
    // for tile positions straight after building the host.
    explicit ScreenHost(CalendarViewKind kind)
    {
        // With the clock fixed at 11:20 on the 16th, the pictures do not change with the day of
        // the run.
        screen.setClock(&hl::test::fixedNow);
        screen.setSignedInUserId(meId);
        screen.setResources(hl::test::twoResources());
        screen.entriesModel().setRows(busyWeek());
        screen.setDisplayDate(QDate(2026, 12, 16));
        screen.setView(kind);
        // A fixed size keeps tile widths, and so the room for the subjects, the same in each run.
        screen.resize(1200, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
    }

    // Held by value, so the window closes when the test's host goes out of scope.
    CalendarScreen screen;
};

// Where a tile's subject is drawn: at its top left, in the two-line tile's bold 14-pixel font.
hl::test::DrawnText tileSubject(const QWidget &pane, const QWidget &surface, QRect tile,
                                const QString &subject)
{
    // Starts from the pane's own font and changes only size and weight, so the family matches what
    // the pane draws with.
    QFont font = pane.font();
    font.setPixelSize(14);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Tile rects are in the coordinates of the scrolled surface, while the picture is of the whole
    // window, so the corner has to be mapped. The 3 and 1 pixels are the inset of the text within
    // the tile.
    const QPoint topLeft = surface.mapTo(pane.window(), tile.topLeft() + QPoint(3, 1));
    // The box is as wide as the subject and one line high, which leaves the time on the second
    // line out of it.
    return {subject, QRect(topLeft, QSize(metrics.horizontalAdvance(subject), metrics.height())), font};
}

} // namespace

// Each test builds a host for one view, finds a known tile or chip, works out where its subject
// should be drawn, and hands the window and that place to checkedScreenshot. An empty answer means
// the picture passed; otherwise the text becomes the failure message.
class CalendarScreenshotsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void weekWithOverlaps()
    {
        ScreenHost host(CalendarViewKind::Week);
        hl::TimeSlotView &week = host.screen.timeSlotView();
        // Brings the 9:00 tile into view, an hour and a half below the top of the hours.
        week.scrollToTime(QTime(7, 30));
        const QRect tile = week.entryRect(QStringLiteral("a"));
        // From 40 pixels up a tile has two lines and a 14-pixel subject, which is the font
        // tileSubject measures with. Two hours at 40 pixels each give 80.
        QVERIFY(tile.height() >= 40);
        const QString problem =
            hl::test::checkedScreenshot(host.screen, QStringLiteral("calendar_week.png"),
                                        tileSubject(week, *week.viewport(), tile, weeklySubject));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void monthWithOverflow()
    {
        ScreenHost host(CalendarViewKind::Month);
        hl::MonthView &month = host.screen.monthView();
        // Five entries less the three chips a cell holds.
        QCOMPARE(month.cellContent(QDate(2026, 12, 22)).more, 2);
        // The first chip of the 22nd: its subject in 12 pixels, its Hangul within the 12-high chip.
        const QRect cell = month.cellRect(QDate(2026, 12, 22));
        // Chips use the plain weight, unlike the bold subjects of the tiles.
        QFont font = month.font();
        font.setPixelSize(12);
        const QString subject = QStringLiteral("업무 1");
        const QFontMetrics metrics(font);
        // The first chip begins 24 pixels below the top of the cell and 4 pixels in from its left.
        const QPoint chipTopLeft = month.viewport()->mapTo(&host.screen, cell.topLeft() + QPoint(4, 24));
        // The height is the chip's and not the font's line height, so glyphs reaching outside the
        // chip are not counted as drawn in place.
        const QRect place(chipTopLeft, QSize(metrics.horizontalAdvance(subject), hl::MonthView::chipHeight));
        const QString problem = hl::test::checkedScreenshot(host.screen, QStringLiteral("calendar_month.png"),
                                                            hl::test::DrawnText{subject, place, font});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void timeline()
    {
        ScreenHost host(CalendarViewKind::TimelineWeek);
        hl::TimelineView &line = host.screen.timelineView();
        // Two hours before the tile, so that it lies clear of the left edge.
        line.scrollToTime(decemberAt(16, 7));
        // Entry a belongs to both users and has a tile in each row, so the id alone does not name
        // one; this takes the friend's.
        const QRect tile = line.entryRect(QStringLiteral("a"), friendId);
        QVERIFY(!tile.isEmpty());
        // One row tall tiles here are under 40 high: the subject is bold 12 pixels.
        QFont font = line.font();
        font.setPixelSize(12);
        font.setBold(true);
        // Only the first word of the subject is looked for, and the box below is measured for that
        // word.
        const QString subject = QStringLiteral("주간");
        // The same text inset as in tileSubject, which cannot be used here because it measures in
        // 14 pixels.
        const QPoint topLeft = line.viewport()->mapTo(&host.screen, tile.topLeft() + QPoint(3, 1));
        const hl::test::DrawnText drawn{
            subject,
            QRect(topLeft, QSize(QFontMetrics(font).horizontalAdvance(subject), QFontMetrics(font).height())),
            font};
        const QString problem =
            hl::test::checkedScreenshot(host.screen, QStringLiteral("calendar_timeline.png"), drawn);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(CalendarScreenshotsTest);

#include "tst_calendar_screenshots.moc"
