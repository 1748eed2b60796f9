/*
 * Lays out and paints appointments in day columns over a 24-hour scale, with a header and an hour
 * gutter. layOut() places tiles with y counted from midnight, and toViewport() adds the header and
 * the scroll position only when painting or hit testing, so the tiles do not depend on scrolling.
 * A change of days or size calls invalidateLayout(), and code that reads the tiles calls
 * ensureLaidOut() first. The drag state of the base class supplies the held pieces and the time
 * shown in the gutter.
 */
#include "features/calendar/views/time_slot_view.h"

#include "base/time/date_pattern.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_font.h"
#include "features/calendar/views/calendar_layout.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QScrollBar>

namespace hl {

namespace {

constexpr qint64 secondsPerDay = 24 * 3600;
// Room left at the right of each day for clicks on empty time.
constexpr double columnRightMargin = 8;
// The least height of a tile in pixels, so that a very short appointment can still be seen; its
// tile then reaches below its end time.
constexpr double shortestTile = 10;

} // namespace

TimeSlotView::TimeSlotView(CalendarEntriesModel &entries, QWidget *parent) : CalendarPane(entries, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One step scrolls by half an hour.
    verticalScrollBar()->setSingleStep(hourHeight / 2);
    updateScrollRange();
}

void TimeSlotView::setDays(QDate first, int count)
{
    if (m_first == first && m_days == count)
        return;
    m_first = first;
    // At least one day, because columnWidth() divides by this count.
    m_days = std::max(1, count);
    invalidateLayout();
}

void TimeSlotView::scrollToTime(QTime time)
{
    // The time goes to the top of the grid, but the scroll bar keeps to its range, so a late time
    // ends up further down.
    verticalScrollBar()->setValue(int(yOfSeconds(time.msecsSinceStartOfDay() / 1000)));
}

QRect TimeSlotView::gridRect() const
{
    // A viewport smaller than the gutter or header gives an empty grid, not a negative size.
    const QRect all = viewport()->rect();
    return QRect(gutterWidth, headerHeight, std::max(0, all.width() - gutterWidth),
                 std::max(0, all.height() - headerHeight));
}

double TimeSlotView::columnWidth() const
{
    return double(gridRect().width()) / m_days;
}

int TimeSlotView::columnAt(int x) const
{
    const double width = columnWidth();
    if (width <= 0)
        return 0;
    // Points beside the grid count as the first or last column, which keeps a drag that leaves the
    // grid on a shown day. With columns 100 wide, 250 past the gutter is column 2.
    return std::clamp(int((x - gutterWidth) / width), 0, m_days - 1);
}

// Only y changes, as x already includes the gutter. Passing an empty rectangle and taking its top
// left corner gives the bare offset, which is how painting and gripAt() use it.
QRectF TimeSlotView::toViewport(const QRectF &content) const
{
    return content.translated(0, headerHeight - verticalScrollBar()->value());
}

double TimeSlotView::yOfSeconds(qint64 seconds) const
{
    return double(seconds) * hourHeight / 3600;
}

void TimeSlotView::updateScrollRange()
{
    const int visible = std::max(0, viewport()->height() - headerHeight);
    verticalScrollBar()->setPageStep(visible);
    // The range is the part of the day that does not fit, or 0 when all of it does. It depends on
    // the viewport's height, so a resize must set it again.
    verticalScrollBar()->setRange(0, std::max(0, 24 * hourHeight - visible));
}

void TimeSlotView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    updateScrollRange();
    // Column widths follow the viewport's width, so the old tiles no longer fit.
    invalidateLayout();
}

void TimeSlotView::layOut()
{
    m_tiles.clear();
    const double width = columnWidth();
    const double usable = std::max(1.0, width - columnRightMargin);
    const QList<CalendarEntry> &rows = entries().rows();
    for (int day = 0; day < m_days; ++day) {
        const QDateTime dayStart(m_first.addDays(day), QTime(0, 0));
        // A day keeps its 24 hours where the clocks change.
        for (const LanedPiece &piece : lanedPieces(dayStart, dayStart.addDays(1), secondsPerDay)) {
            // Overlapping pieces share the day side by side. With 200 usable pixels and 2 lanes,
            // lane 1 starts 100 in, and its tile is 99 wide to leave a gap of one.
            const double laneWidth = usable / piece.place.lanes;
            const TimeSpan &span = piece.span;
            m_tiles.append({.row = piece.row,
                            .id = rows.at(piece.row).id,
                            .rect = QRectF(gutterWidth + day * width + piece.place.lane * laneWidth,
                                           yOfSeconds(span.begin), laneWidth - 1,
                                           std::max(shortestTile, yOfSeconds(span.end - span.begin))),
                            .startsHere = piece.startsHere,
                            .endsHere = piece.endsHere});
        }
    }
}

QDateTime TimeSlotView::timeAt(const QPoint &pos) const
{
    // The invalid time returned here is what clickedEmpty() tests for.
    if (!gridRect().contains(pos))
        return {};
    const double y = pos.y() - headerHeight + verticalScrollBar()->value();
    // Stopping one second short of 24 hours keeps a point at the very bottom on its own day. One
    // and a half hour heights below midnight is 5400 seconds, or 01:30.
    const qint64 seconds = std::clamp<qint64>(qint64(y * 3600 / hourHeight), 0, secondsPerDay - 1);
    return QDateTime(m_first.addDays(columnAt(pos.x())), QTime(0, 0)).addSecs(seconds);
}

// The result is in viewport coordinates and may lie outside the visible part. An entry that runs
// over midnight has several tiles; the one on the earliest shown day is returned.
QRect TimeSlotView::entryRect(const QString &id) const
{
    ensureLaidOut();
    for (const PlacedTile &tile : m_tiles) {
        if (tile.id == id)
            return toViewport(tile.rect).toRect();
    }
    return {};
}

std::optional<CalendarPane::Grip> TimeSlotView::gripAt(const QPoint &pos) const
{
    ensureLaidOut();
    return gripOnTiles(m_tiles, toViewport(QRectF()).topLeft(), gridRect(), pos);
}

double TimeSlotView::minutesBetween(const QPoint &from, const QPoint &to) const
{
    double minutes = double(to.y() - from.y()) * 60 / hourHeight;
    // Only a move counts columns; in other modes sideways motion is ignored. Moving one column
    // right and half an hour up gives 1440 - 30 = 1410 minutes.
    if (drag().mode == EntryDrag::Mode::Move)
        minutes += (columnAt(to.x()) - columnAt(from.x())) * 24 * 60;
    return minutes;
}

void TimeSlotView::clickedEmpty(const QPoint &pos)
{
    const QDateTime time = timeAt(pos);
    if (!time.isValid())
        return;
    // Rounded down to the full hour: a click at 14:40 asks for 14:00.
    const QDateTime slot(time.date(), QTime(time.time().hour(), 0));
    const QString owner = ownerFilter().value_or(QString());
    // The slot and owner are captured by value, so they stay valid after this function returns.
    emitAfterEvent([this, slot, owner] { Q_EMIT newEntryRequested(slot, owner); });
}

QList<QRectF> TimeSlotView::piecesOf(const QDateTime &start, const QDateTime &end) const
{
    QList<QRectF> pieces;
    const double width = columnWidth();
    for (int day = 0; day < m_days; ++day) {
        const QDateTime dayStart(m_first.addDays(day), QTime(0, 0));
        // The end is exclusive: a span that ends at midnight has no piece on the day that begins
        // there. From 22:00 to 02:00 gives two pieces, 22:00 to 24:00 and 00:00 to 02:00.
        if (start >= dayStart.addDays(1) || end <= dayStart)
            continue;
        const qint64 from = std::max<qint64>(0, dayStart.secsTo(start));
        const qint64 to = std::min(secondsPerDay, dayStart.secsTo(end));
        pieces.append(QRectF(gutterWidth + day * width, yOfSeconds(from), width - columnRightMargin,
                             std::max(shortestTile, yOfSeconds(to - from))));
    }
    return pieces;
}

void TimeSlotView::paintEvent(QPaintEvent *)
{
    ensureLaidOut();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), theme::pageBackground);
    paintGrid(painter);
    painter.save();
    // The clip keeps tiles and the time line that are scrolled partly away out of the header and
    // gutter.
    painter.setClipRect(gridRect());
    paintAppointments(painter, m_tiles, toViewport(QRectF()).topLeft(), gridRect(),
                      [this] { return heldPieces(); });
    paintNowLine(painter);
    painter.restore();
    // The header and gutter come last and fill their own background, covering what the grid drew
    // beneath them.
    paintHeader(painter);
    paintGutter(painter);
}

void TimeSlotView::paintGrid(QPainter &painter) const
{
    const QRect grid = gridRect();
    const double width = columnWidth();
    const int scroll = verticalScrollBar()->value();
    for (int day = 0; day < m_days; ++day) {
        // Weekends are shaded before the lines are drawn, or the shading would hide them.
        const int weekday = m_first.addDays(day).dayOfWeek();
        if (weekday == Qt::Saturday || weekday == Qt::Sunday)
            painter.fillRect(QRectF(grid.left() + day * width, grid.top(), width, grid.height()),
                             theme::nonWorkingDay);
    }
    painter.setPen(QPen(theme::lightGrey, 1));
    // Hour 24 is included for the line that closes the day. The clip is not set yet, so lines
    // outside the grid are skipped by hand.
    for (int hour = 0; hour <= 24; ++hour) {
        const int y = headerHeight + hour * hourHeight - scroll;
        if (y >= grid.top() && y <= grid.bottom())
            painter.drawLine(grid.left(), y, grid.right(), y);
    }
    for (int day = 0; day <= m_days; ++day) {
        const int x = int(grid.left() + day * width);
        painter.drawLine(x, 0, x, grid.bottom());
    }
}

QList<QRectF> TimeSlotView::heldPieces() const
{
    // An end dragged before the start counts as the start, so the span never runs backwards.
    QList<QRectF> pieces = piecesOf(drag().start, std::max(drag().end, drag().start));
    for (QRectF &piece : pieces)
        piece = toViewport(piece);
    return pieces;
}

void TimeSlotView::paintNowLine(QPainter &painter) const
{
    const QDateTime current = now();
    const qint64 day = m_first.daysTo(current.date());
    // No line is drawn when today is not among the shown days.
    if (day < 0 || day >= m_days)
        return;
    const double width = columnWidth();
    const double y =
        toViewport(QRectF(0, yOfSeconds(current.time().msecsSinceStartOfDay() / 1000), 0, 0)).top();
    const double left = gutterWidth + day * width;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::currentTime, 2));
    painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::currentTime);
    painter.drawEllipse(QPointF(left, y), 4, 4);
    painter.restore();
}

void TimeSlotView::paintHeader(QPainter &painter) const
{
    const double width = columnWidth();
    painter.fillRect(QRect(0, 0, viewport()->width(), headerHeight), theme::pageBackground);
    painter.setPen(theme::lightGrey);
    painter.drawLine(0, headerHeight - 1, viewport()->width(), headerHeight - 1);
    const QDate today = now().date();
    for (int day = 0; day < m_days; ++day) {
        const QDate date = m_first.addDays(day);
        const QDateTime at(date, QTime(0, 0));
        // The column is split at half the header's height, the weekday above and the day of the
        // month below. No scroll offset is applied, so the header stays in place.
        const QRectF column(gutterWidth + day * width, 0, width, headerHeight);
        const bool isToday = date == today;
        painter.setPen(isToday ? theme::blue : theme::hint);
        painter.setFont(calendarFont(font(), 12));
        painter.drawText(column.adjusted(0, 6, 0, -headerHeight / 2), Qt::AlignCenter,
                         formatDatePattern(at, u"EE"));
        painter.setPen(isToday ? theme::blue : theme::text);
        painter.setFont(calendarFont(font(), isToday ? 16 : 14, isToday));
        painter.drawText(column.adjusted(0, headerHeight / 2, 0, -4), Qt::AlignCenter,
                         formatDatePattern(at, u"d"));
    }
}

void TimeSlotView::paintGutter(QPainter &painter) const
{
    const int scroll = verticalScrollBar()->value();
    painter.fillRect(QRect(0, headerHeight, gutterWidth, viewport()->height() - headerHeight),
                     theme::pageBackground);
    painter.save();
    painter.setClipRect(QRect(0, headerHeight, gutterWidth, viewport()->height() - headerHeight));
    painter.setPen(theme::hint);
    painter.setFont(calendarFont(font(), 11));
    const QDate anyDay = m_first;
    // Midnight gets no label at either end, as it would be centred on the edge of the day and cut
    // in half.
    for (int hour = 1; hour < 24; ++hour) {
        const int y = headerHeight + hour * hourHeight - scroll;
        // The box is one hour high and centred on the hour's line, so the vertically centred text
        // sits level with it.
        painter.drawText(QRect(0, y - hourHeight / 2, gutterWidth - 8, hourHeight),
                         Qt::AlignRight | Qt::AlignVCenter,
                         formatDatePattern(QDateTime(anyDay, QTime(hour, 0)), u"h a"));
    }
    // Drawn after the hour labels, so that the held time lies over any it meets.
    if (drag().active) {
        const QTime time = drag().heldTime().time();
        const double y = toViewport(QRectF(0, yOfSeconds(time.msecsSinceStartOfDay() / 1000), 0, 0)).top();
        const QRectF label(0, y - 9, gutterWidth - 2, 18);
        paintHeldTime(painter, label, label.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter);
    }
    painter.restore();
}

} // namespace hl

#include "moc_time_slot_view.cpp"
