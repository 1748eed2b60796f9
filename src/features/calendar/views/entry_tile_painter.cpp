/*
 * Fills an appointment's box with its colour and writes its subject and times over it. The
 * constructor pairs four fonts with their metrics, two for the single row and two for the stacked
 * lines, and painting picks a pair by the height of the box. Each text is shortened to its own
 * width before it is drawn.
 */
#include "features/calendar/views/entry_tile_painter.h"

#include "features/calendar/views/calendar_entry.h"
#include "features/calendar/views/calendar_font.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr double tilePadding = 3;
// Narrower than this, a box is only its colour.
constexpr double narrowestText = 12;

} // namespace

EntryTilePainter::EntryTilePainter(const QFont &base)
    : m_rowSubject(lineOf(base, 12, true))
    , m_rowTime(lineOf(base, 10, false))
    , m_subject(lineOf(base, 14, true))
    , m_time(lineOf(base, 12, false))
{
}

EntryTilePainter::Line EntryTilePainter::lineOf(const QFont &base, int pixelSize, bool bold)
{
    const QFont font = calendarFont(base, pixelSize, bold);
    // The metrics come from the very font that is drawn with, so the shortened text fits its
    // width.
    return {font, QFontMetricsF(font)};
}

void EntryTilePainter::drawElided(QPainter &painter, const QRectF &rect, const QString &text,
                                  const Line &line)
{
    painter.setFont(line.font);
    const QString elided = line.metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, elided);
}

void EntryTilePainter::paint(QPainter &painter, const QRectF &rect, const CalendarEntry &entry,
                             const QDateTime &start, const QDateTime &end) const
{
    // The fill leaves the painter's pen and clip alone, so it can come before the save, and the
    // early return needs no restore.
    painter.fillRect(rect, entry.colour);
    if (rect.width() < narrowestText)
        return;
    painter.save();
    painter.setPen(theme::onTile);
    // Intersecting keeps a clip the caller has set and adds the box to it, so text cannot run out
    // of a low box.
    painter.setClipRect(rect, Qt::IntersectClip);

    // The times are replaced in a copy, so the range text follows a drag while the entry itself is
    // untouched.
    CalendarEntry shown = entry;
    shown.start = start;
    shown.end = end;
    const QString times = shown.timeRangeText();
    const QRectF inner = rect.adjusted(tilePadding, 1, -tilePadding, -1);
    if (rect.height() < twoLineHeight) {
        constexpr double gap = 4;
        // In a box 106 wide the inner width is 100; less the gap, 96 remain, giving 38.4 to the
        // subject and 57.6 to the times.
        const double subjectWidth = (inner.width() - gap) * 2 / 5;
        drawElided(painter, QRectF(inner.left(), inner.top(), subjectWidth, inner.height()), entry.subject,
                   m_rowSubject);
        // The smaller time text sits on the subject's baseline.
        const double drop = m_rowSubject.metrics.ascent() - m_rowTime.metrics.ascent();
        drawElided(painter,
                   QRectF(inner.left() + subjectWidth + gap, inner.top() + drop,
                          inner.width() - subjectWidth - gap, inner.height()),
                   times, m_rowTime);
    } else {
        const double subjectHeight = m_subject.metrics.height();
        drawElided(painter, QRectF(inner.left(), inner.top(), inner.width(), subjectHeight), entry.subject,
                   m_subject);
        // This rectangle starts lower but keeps the full inner height, so it reaches below the
        // box; the clip set above cuts off what does not fit.
        drawElided(painter,
                   QRectF(inner.left(), inner.top() + subjectHeight + 2, inner.width(), inner.height()),
                   times, m_time);
    }
    painter.restore();
}

} // namespace hl
