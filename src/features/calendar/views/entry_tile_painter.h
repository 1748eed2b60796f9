#pragma once

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>

class QPainter;

namespace hl {

struct CalendarEntry;

// Paints the boxes of appointments in the day, week and timeline views: filled with the
// appointment's colour, its subject and time range in white. Under 40 high the two share one row
// (two fifths and three fifths of the width); from 40 they stand one above the other. Made once per
// paint, so the fonts are measured once for all boxes.
class EntryTilePainter
{
public:
    // The tiles' height from which subject and time stand one above the other.
    static constexpr double twoLineHeight = 40;

    explicit EntryTilePainter(const QFont &base);

    // `start` and `end` are the times shown, which differ from the entry's while it is dragged.
    void paint(QPainter &painter, const QRectF &rect, const CalendarEntry &entry, const QDateTime &start,
               const QDateTime &end) const;

private:
    struct Line
    {
        QFont font;
        QFontMetricsF metrics;
    };

    static Line lineOf(const QFont &base, int pixelSize, bool bold);
    static void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const Line &line);

    Line m_rowSubject;
    Line m_rowTime;
    Line m_subject;
    Line m_time;
};

} // namespace hl
