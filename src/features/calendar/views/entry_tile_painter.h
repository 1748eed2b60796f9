#pragma once

#include <QDateTime>
#include <QRectF>

class QPainter;

namespace hl {

struct CalendarEntry;

// The box of an appointment in the day, week and timeline views: filled with its colour, its
// subject and time range in white. Under 40 high the two share one row (two fifths and three
// fifths of the width); from 40 they stand one above the other. `start` and `end` are the times
// shown, which differ from the entry's while it is dragged.
void paintEntryTile(QPainter &painter, const QRectF &rect, const CalendarEntry &entry, const QDateTime &start,
                    const QDateTime &end);

// The tiles' height from which subject and time stand one above the other.
inline constexpr double twoLineTileHeight = 40;

} // namespace hl
