/*
 * Formats the times without their dates, so an overnight entry reads like 23:00-01:00.
 */
#include "features/calendar/views/calendar_entry.h"

namespace hl {

QString CalendarEntry::timeRangeText() const
{
    const QString hhmm = QStringLiteral("HH:mm");
    return start.time().toString(hhmm) + QLatin1Char('-') + end.time().toString(hhmm);
}

} // namespace hl
