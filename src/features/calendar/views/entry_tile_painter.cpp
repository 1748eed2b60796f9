#include "features/calendar/views/entry_tile_painter.h"

#include "features/calendar/views/calendar_entry.h"
#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace hl {

namespace {

constexpr double tilePadding = 3;

QFont tileFont(const QFont &base, int pixelSize, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font)
{
    painter.setFont(font);
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, elided);
}

} // namespace

void paintEntryTile(QPainter &painter, const QRectF &rect, const CalendarEntry &entry, const QDateTime &start,
                    const QDateTime &end)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(entry.colour);
    painter.drawRect(rect);
    painter.setPen(theme::onTile);
    painter.setClipRect(rect);

    CalendarEntry shown = entry;
    shown.start = start;
    shown.end = end;
    const QString times = shown.timeRangeText();
    const QRectF inner = rect.adjusted(tilePadding, 1, -tilePadding, -1);
    if (rect.height() < twoLineTileHeight) {
        constexpr double gap = 4;
        const double subjectWidth = (inner.width() - gap) * 2 / 5;
        const QFont subjectFont = tileFont(painter.font(), 12, true);
        const QFont timeFont = tileFont(painter.font(), 10, false);
        drawElided(painter, QRectF(inner.left(), inner.top(), subjectWidth, inner.height()), entry.subject,
                   subjectFont);
        // The smaller time text sits on the subject's baseline.
        const double drop = QFontMetricsF(subjectFont).ascent() - QFontMetricsF(timeFont).ascent();
        drawElided(painter,
                   QRectF(inner.left() + subjectWidth + gap, inner.top() + drop,
                          inner.width() - subjectWidth - gap, inner.height()),
                   times, timeFont);
    } else {
        const QFont subjectFont = tileFont(painter.font(), 14, true);
        const QFont timeFont = tileFont(painter.font(), 12, false);
        const double subjectHeight = QFontMetricsF(subjectFont).height();
        drawElided(painter, QRectF(inner.left(), inner.top(), inner.width(), subjectHeight), entry.subject,
                   subjectFont);
        drawElided(painter,
                   QRectF(inner.left(), inner.top() + subjectHeight + 2, inner.width(), inner.height()),
                   times, timeFont);
    }
    painter.restore();
}

} // namespace hl
