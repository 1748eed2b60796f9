#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace hl {

// Reads ISO-8601 date-times as the backend and our own writers produce them:
// "2026-12-14T13:05:00Z", "2026-12-14T22:05:00.5+09:00", "2026-12-14 13:05:00.123456+00",
// "20261214T130500-0330", "2026-12-14". The separator may be 'T' or a blank; minutes, seconds, the
// fraction (any number of digits, '.' or ',') and the zone are optional. A text with a zone gives a
// UTC date-time; one without gives local time. Fractions finer than a millisecond are cut off.
std::optional<QDateTime> tryParseIsoDateTime(QStringView text);

// As tryParseIsoDateTime, but throws DateTimeFormatError for a text it cannot read.
QDateTime parseIsoDateTime(QStringView text);

} // namespace hl
