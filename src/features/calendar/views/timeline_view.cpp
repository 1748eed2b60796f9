/*
 * Maps time to x and resources to rows, and paints the result as a grid with frozen bands at the
 * top and left. Tiles are kept in content coordinates, where x 0 is the first midnight and y 0 the
 * top of the first row. offset() turns them into viewport coordinates, so scrolling needs no new
 * layout. Changing the days or the resources resets the scroll ranges and invalidates the tiles,
 * which layOut() rebuilds from the entries. Painting, entryRect() and gripAt() call
 * ensureLaidOut() before they use the tiles.
 */
#include "features/calendar/views/timeline_view.h"

#include "base/time/date_pattern.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_font.h"
#include "features/calendar/views/calendar_layout.h"
#include "features/calendar/views/person_avatar.h"
#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

// Kept free above and below the lanes of a row, which leaves them 60 - 2 * 4 = 52 pixels.
constexpr double rowPadding = 4;
// An hour is 60 pixels wide, so a 5-minute appointment would be 5 wide; it is widened to 8 to stay
// visible.
constexpr double shortestTimelineTile = 8;
constexpr int avatarDiameter = 32;

} // namespace

// The members already hold their defaults here, so the ranges start out right for seven days and
// no resources.
TimelineView::TimelineView(CalendarEntriesModel &entries, QWidget *parent) : CalendarPane(entries, parent)
{
    horizontalScrollBar()->setSingleStep(hourWidth);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    updateScrollRanges();
}

void TimelineView::setDays(QDate first, int count)
{
    // Setting the same period again keeps the current tiles.
    if (m_first == first && m_days == count)
        return;
    m_first = first;
    // At least one day, so that the period is never empty.
    m_days = std::max(1, count);
    updateScrollRanges();
    invalidateLayout();
}

void TimelineView::setResources(const QList<CalendarResource> &resources)
{
    if (m_resources == resources)
        return;
    m_resources = resources;
    // The number of resources sets the content height, and their order sets each tile's y, so both
    // the ranges and the tiles depend on the list.
    updateScrollRanges();
    invalidateLayout();
}

void TimelineView::scrollToTime(const QDateTime &time)
{
    // The scroll bar clamps the value: a time before the period scrolls to its start, one near the
    // end stops at the last full page.
    horizontalScrollBar()->setValue(int(xOfSeconds(periodStart().secsTo(time))));
}

// Local midnight of the first day, the zero point from which all x positions are counted.
QDateTime TimelineView::periodStart() const
{
    return QDateTime(m_first, QTime(0, 0));
}

// The scrolling part of the viewport, right of the panel and below the header: an 800 x 600
// viewport gives 725 x 550 at (75, 50). Sizes stop at 0 when the viewport is smaller than the
// panel or header.
QRect TimelineView::rowsRect() const
{
    const QRect all = viewport()->rect();
    return QRect(resourcePanelWidth, headerHeight, std::max(0, all.width() - resourcePanelWidth),
                 std::max(0, all.height() - headerHeight));
}

// Add this to a content point to get its viewport point, subtract it to go back. Scrolled 600 to
// the right, x is 75 - 600 = -525, so content x 600 stands at 75, the left edge of the rows.
QPointF TimelineView::offset() const
{
    return QPointF(resourcePanelWidth - horizontalScrollBar()->value(),
                   headerHeight - verticalScrollBar()->value());
}

// 5400 seconds give 90 pixels. Times before the period give a negative x.
double TimelineView::xOfSeconds(qint64 seconds) const
{
    return double(seconds) * hourWidth / 3600;
}

void TimelineView::updateScrollRanges()
{
    const QRect rows = rowsRect();
    // Seven days are 7 * 24 * 60 = 10080 pixels; with 725 visible the largest scroll value is
    // 9355, which puts the end of the last day at the right edge. Content that fits gets the range
    // 0 to 0.
    const int contentWidth = m_days * 24 * hourWidth;
    const int contentHeight = int(m_resources.size()) * rowHeight;
    horizontalScrollBar()->setPageStep(rows.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - rows.width()));
    verticalScrollBar()->setPageStep(rows.height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - rows.height()));
}

// No tile depends on the viewport size, so only the page steps and ranges follow it.
void TimelineView::resizeEvent(QResizeEvent *event)
{
    CalendarPane::resizeEvent(event);
    updateScrollRanges();
}

void TimelineView::layOut()
{
    m_tiles.clear();
    const QDateTime first = periodStart();
    const QDateTime last = first.addDays(m_days);
    const QList<CalendarEntry> &rows = entries().rows();
    const double usable = rowHeight - 2 * rowPadding;
    // Each resource is laid out on its own, so an appointment with two listed resources gets two
    // tiles, and only entries of the same row share its height.
    for (int resource = 0; resource < m_resources.size(); ++resource) {
        const QString &resourceId = m_resources.at(resource).id;
        const auto inRow = [&resourceId](const CalendarEntry &entry) {
            return entry.resourceIds.contains(resourceId);
        };
        for (const LanedPiece &piece : lanedPieces(first, last, first.secsTo(last), inRow)) {
            // With two lanes each gets 52 / 2 = 26 pixels. In the first row lane 1 starts at 4 +
            // 26 = 30 and its tile is 25 high, as the last pixel is left as a gap.
            const double laneHeight = usable / piece.place.lanes;
            const TimeSpan &span = piece.span;
            m_tiles.append({.row = piece.row,
                            .resourceId = resourceId,
                            .id = rows.at(piece.row).id,
                            .rect = QRectF(xOfSeconds(span.begin),
                                           resource * rowHeight + rowPadding + piece.place.lane * laneHeight,
                                           std::max(shortestTimelineTile, xOfSeconds(span.end - span.begin)),
                                           laneHeight - 1),
                            .startsHere = piece.startsHere,
                            .endsHere = piece.endsHere});
        }
    }
}

QDateTime TimelineView::timeAt(const QPoint &pos) const
{
    const QRect rows = rowsRect();
    // The hour labels count too, since only the date row above them is excluded.
    if (pos.x() < rows.left() || pos.x() > rows.right() || pos.y() < dateRowHeight)
        return {};
    // With the view scrolled by 600, viewport x 165 is content x 690, thus 41400 seconds or 11:30
    // on the first day.
    const double x = pos.x() - offset().x();
    const qint64 seconds = qint64(x * 3600 / hourWidth);
    // A viewport wider than the period has empty space to the right of the last day.
    if (seconds < 0 || seconds >= qint64(m_days) * 24 * 3600)
        return {};
    return periodStart().addSecs(seconds);
}

QString TimelineView::resourceAt(const QPoint &pos) const
{
    // The resource panel counts as part of its rows, the header does not.
    if (!rowsRect().contains(pos) && !(pos.x() < resourcePanelWidth && pos.y() >= headerHeight))
        return {};
    // Unscrolled, y 130 is (130 - 50) / 60 = 1.33, so row 1. Below the last row the index is too
    // large and the id is empty.
    const int row = int(std::floor((pos.y() - offset().y()) / rowHeight));
    return row >= 0 && row < m_resources.size() ? m_resources.at(row).id : QString();
}

// The rectangle may lie outside the viewport when the tile is scrolled away.
QRect TimelineView::entryRect(const QString &id, const QString &resourceId) const
{
    ensureLaidOut();
    for (const PlacedTile &tile : m_tiles) {
        if (tile.id == id && tile.resourceId == resourceId)
            return tile.rect.translated(offset()).toRect();
    }
    return {};
}

std::optional<CalendarPane::Grip> TimelineView::gripAt(const QPoint &pos) const
{
    ensureLaidOut();
    return gripOnTiles(m_tiles, offset(), rowsRect(), pos);
}

// Only the horizontal distance counts; 90 pixels to the left are -90 minutes.
double TimelineView::minutesBetween(const QPoint &from, const QPoint &to) const
{
    return double(to.x() - from.x()) * 60 / hourWidth;
}

void TimelineView::clickedEmpty(const QPoint &pos)
{
    const QDateTime time = timeAt(pos);
    const QString resourceId = resourceAt(pos);
    // Over the hour labels there is a time but no resource, so a click there asks for nothing.
    if (!time.isValid() || resourceId.isEmpty())
        return;
    // Rounded down to the hour: a click at 11:30 offers 11:00.
    const QDateTime slot(time.date(), QTime(time.time().hour(), 0));
    // The slot and the id are captured by value, so the call does not depend on these locals.
    emitAfterEvent([this, slot, resourceId] { Q_EMIT newEntryRequested(slot, resourceId); });
}

void TimelineView::paintEvent(QPaintEvent *)
{
    ensureLaidOut();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), theme::pageBackground);
    painter.save();
    // Tiles and lines partly scrolled out must not reach into the header or the panel.
    painter.setClipRect(rowsRect());
    paintGrid(painter);
    paintAppointments(painter, m_tiles, offset(), rowsRect(), [this] { return heldPieces(); });
    paintNowLine(painter);
    painter.restore();
    paintHeader(painter);
    // Comes last because it fills the panel over the full height, including the corner that the
    // header has just painted.
    paintResources(painter);
}

void TimelineView::paintGrid(QPainter &painter) const
{
    const QRect rows = rowsRect();
    const QPointF shift = offset();
    const int firstHour = std::max(0, int((rows.left() - shift.x()) / hourWidth));
    // One past the last visible hour, so the line closing that hour is drawn, up to the end of the
    // last day. The day loop takes 1 off again to avoid a day that only begins there.
    const int lastHour = std::min(m_days * 24, int((rows.right() - shift.x()) / hourWidth) + 1);
    for (int day = firstHour / 24; day <= (lastHour - 1) / 24 && day < m_days; ++day) {
        const int weekday = m_first.addDays(day).dayOfWeek();
        if (weekday == Qt::Saturday || weekday == Qt::Sunday)
            painter.fillRect(
                QRectF(shift.x() + day * 24 * hourWidth, rows.top(), 24 * hourWidth, rows.height()),
                theme::nonWorkingDay);
    }
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        const double x = shift.x() + hour * hourWidth;
        painter.setPen(QPen(hour % 24 == 0 ? theme::grey : theme::lightGrey, 1));
        painter.drawLine(QPointF(x, rows.top()), QPointF(x, rows.bottom()));
    }
    painter.setPen(QPen(theme::lightGrey, 1));
    // One line more than there are rows, to close the last one.
    for (int row = 0; row <= m_resources.size(); ++row) {
        const double y = shift.y() + row * rowHeight;
        painter.drawLine(QPointF(rows.left(), y), QPointF(rows.right(), y));
    }
}

// The held appointment takes the full usable height of its row, whatever lanes the other tiles
// have. There is no piece when its resource is not listed.
QList<QRectF> TimelineView::heldPieces() const
{
    const auto inRow = std::find_if(m_resources.cbegin(), m_resources.cend(),
                                    [this](const CalendarResource &r) { return r.id == drag().resourceId; });
    if (inRow == m_resources.cend())
        return {};
    const int resource = int(inRow - m_resources.cbegin());
    const double left = xOfSeconds(periodStart().secsTo(drag().start));
    const double width = std::max(shortestTimelineTile, xOfSeconds(drag().start.secsTo(drag().end)));
    return {QRectF(left, resource * rowHeight + rowPadding, width, rowHeight - 2 * rowPadding)
                .translated(offset())};
}

void TimelineView::paintNowLine(QPainter &painter) const
{
    const qint64 seconds = periodStart().secsTo(now());
    if (seconds < 0 || seconds >= qint64(m_days) * 24 * 3600)
        return;
    const double x = offset().x() + xOfSeconds(seconds);
    painter.save();
    painter.setPen(QPen(theme::currentTime, 2));
    painter.drawLine(QPointF(x, rowsRect().top()), QPointF(x, rowsRect().bottom()));
    painter.restore();
}

void TimelineView::paintHeader(QPainter &painter) const
{
    const QRect rows = rowsRect();
    const QPointF shift = offset();
    painter.fillRect(QRect(0, 0, viewport()->width(), headerHeight), theme::pageBackground);
    painter.save();
    painter.setClipRect(QRect(rows.left(), 0, rows.width(), headerHeight));
    const QDate today = now().date();
    const int firstHour = std::max(0, int((rows.left() - shift.x()) / hourWidth));
    // Labels belong to hours rather than to lines, so the last index is one lower than in
    // paintGrid().
    const int lastHour = std::min(m_days * 24 - 1, int((rows.right() - shift.x()) / hourWidth));
    for (int day = firstHour / 24; day <= lastHour / 24; ++day) {
        const QDate date = m_first.addDays(day);
        const QDateTime at(date, QTime(0, 0));
        const bool isToday = date == today;
        // A day's name stays in view while any of its hours is.
        const double dayLeft = shift.x() + day * 24 * hourWidth;
        // Scrolled by 600, the first day starts at -525, but its label starts at 75 + 6 = 81. The
        // width stops at 0 once fewer than 6 pixels of the day remain.
        const double left = std::max<double>(dayLeft, rows.left());
        const double right = dayLeft + 24 * hourWidth;
        const QRectF label(left + 6, 0, std::max(0.0, right - left - 6), dateRowHeight);
        painter.setPen(isToday ? theme::blue : theme::text);
        painter.setFont(calendarFont(font(), isToday ? 16 : 14, isToday));
        const QString number = formatDatePattern(at, u"d");
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, number);
        // Measured before the smaller font is set, as the weekday name is placed 6 pixels after
        // the number.
        const double numberWidth = QFontMetricsF(painter.font()).horizontalAdvance(number);
        painter.setFont(calendarFont(font(), 12));
        painter.setPen(isToday ? theme::blue : theme::hint);
        painter.drawText(label.adjusted(numberWidth + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         formatDatePattern(at, u"EE"));
        painter.setPen(theme::grey);
        painter.drawLine(QPointF(dayLeft, 0), QPointF(dayLeft, headerHeight));
    }
    painter.setFont(calendarFont(font(), 11));
    painter.setPen(theme::hint);
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        const QDateTime at = periodStart().addSecs(qint64(hour) * 3600);
        painter.drawText(
            QRectF(shift.x() + hour * hourWidth + 4, dateRowHeight, hourWidth - 4, hourRowHeight),
            Qt::AlignLeft | Qt::AlignVCenter, formatDatePattern(at, u"h a"));
    }
    if (drag().active) {
        // The label is 72 wide and centred on the held time, 36 to each side.
        const double x = shift.x() + xOfSeconds(periodStart().secsTo(drag().heldTime()));
        const QRectF label(x - 36, dateRowHeight, 72, hourRowHeight);
        paintHeldTime(painter, label, label, Qt::AlignCenter);
    }
    painter.restore();
    painter.setPen(theme::lightGrey);
    painter.drawLine(0, headerHeight - 1, viewport()->width(), headerHeight - 1);
}

void TimelineView::paintResources(QPainter &painter) const
{
    const int top = headerHeight;
    painter.fillRect(QRect(0, 0, resourcePanelWidth, viewport()->height()), theme::pageBackground);
    painter.save();
    painter.setClipRect(QRect(0, top, resourcePanelWidth, viewport()->height() - top));
    painter.setRenderHint(QPainter::Antialiasing);
    const double shiftY = offset().y();
    for (int row = 0; row < m_resources.size(); ++row) {
        const double rowTop = shiftY + row * rowHeight;
        // Rows wholly above or below the visible part are skipped.
        if (rowTop + rowHeight < top || rowTop > viewport()->height())
            continue;
        const CalendarResource &resource = m_resources.at(row);
        const QRectF circle((resourcePanelWidth - avatarDiameter) / 2.0, rowTop + 4, avatarDiameter,
                            avatarDiameter);
        painter.setFont(calendarFont(font(), 14, true));
        paintPersonFace(painter, circle, resource.avatar, resource.displayName.left(1).toUpper(),
                        resource.colour, theme::onTile);
        painter.setPen(theme::text);
        const QFont nameFont = calendarFont(font(), 11);
        painter.setFont(nameFont);
        // The name gets the 60 - 32 - 4 = 24 pixels under the picture.
        const QRectF name(2, rowTop + 4 + avatarDiameter, resourcePanelWidth - 4,
                          rowHeight - avatarDiameter - 4);
        painter.drawText(
            name, Qt::AlignHCenter | Qt::AlignVCenter,
            QFontMetricsF(nameFont).elidedText(resource.displayName, Qt::ElideRight, name.width()));
        painter.setPen(theme::lightGrey);
        painter.drawLine(QPointF(0, rowTop + rowHeight), QPointF(resourcePanelWidth, rowTop + rowHeight));
    }
    painter.restore();
    // Drawn after the clip is lifted, so that the panel's edge runs up through the header as well.
    painter.setPen(theme::lightGrey);
    painter.drawLine(resourcePanelWidth - 1, 0, resourcePanelWidth - 1, viewport()->height());
}

} // namespace hl

#include "moc_timeline_view.cpp"
