#pragma once

#include <QDateTime>
#include <QString>

namespace hl {

// The instant in UTC with milliseconds and a trailing Z: "2026-12-14T13:05:00.000Z".
QString toIsoUtc(const QDateTime &dateTime);

// The local wall-clock time with milliseconds and its UTC offset: "2026-12-14T22:05:00.000+09:00".
// Times the client stamps use this form, so a timestamptz column stores the right instant.
QString toIsoLocal(const QDateTime &dateTime);

// The value as held: a UTC date-time in the Z form, any other with its own offset.
QString toIsoString(const QDateTime &dateTime);

// The short display form "2026-12-14 13:05:00.000" of the value as held, with a trailing Z when it is
// UTC; its first 16 characters give date and minute, its first 19 add the seconds.
QString toStandardText(const QDateTime &dateTime);

// What a user reads: the instant on this computer's clock, "2026-12-14 22:05" (date and minute) or
// "2026-12-14" (date). Rows come back in UTC; shown as held they would be hours off.
QString toLocalMinuteText(const QDateTime &dateTime);
QString toLocalDateText(const QDateTime &dateTime);

} // namespace hl
