/*
 * Turns date-times into fixed-width text, from padded year to three-digit milliseconds. The public
 * functions first pick the clock, UTC, local or as held, then share wallClock for the digits and
 * add a Z, an offset or nothing. An invalid date-time gives an empty string in all of them.
 */
#include "base/time/iso_date_time_writer.h"

#include <QDate>
#include <QTime>

#include <cstdlib>

namespace hl {

namespace {

// Pads but doesn't cut, so a wider value keeps its digits. Callers pass no negatives, as the zeros
// would land before the minus.
void appendPadded(QString &out, int value, int width)
{
    out += QString::number(value).rightJustified(width, u'0');
}

// Years outside 0..9999 take a sign and six digits, as ISO-8601's expanded form asks.
void appendYear(QString &out, int year)
{
    if (year >= 0 && year <= 9999) {
        appendPadded(out, year, 4);
        return;
    }
    out += year < 0 ? u'-' : u'+';
    appendPadded(out, std::abs(year), 6);
}

QString wallClock(const QDateTime &dateTime, QChar separator)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    QString out;
    // Room for the longest usual form: 23 characters to the milliseconds plus 6 for an offset.
    out.reserve(29);
    appendYear(out, date.year());
    out += u'-';
    appendPadded(out, date.month(), 2);
    out += u'-';
    appendPadded(out, date.day(), 2);
    out += separator;
    appendPadded(out, time.hour(), 2);
    out += u':';
    appendPadded(out, time.minute(), 2);
    out += u':';
    appendPadded(out, time.second(), 2);
    out += u'.';
    appendPadded(out, time.msec(), 3);
    return out;
}

QString offsetText(int offsetSeconds)
{
    QString out;
    // The sign comes from the seconds, since the hours lose it below one hour: -1800 gives
    // "-00:30".
    out += offsetSeconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(offsetSeconds) / 60;
    appendPadded(out, minutes / 60, 2);
    out += u':';
    appendPadded(out, minutes % 60, 2);
    return out;
}

} // namespace

QString toIsoUtc(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return wallClock(dateTime.toUTC(), u'T') + u'Z';
}

QString toIsoLocal(const QDateTime &dateTime)
{
    // toLocalTime leaves a local time spec, so even a zero offset is written "+00:00", not Z.
    return toIsoString(dateTime.toLocalTime());
}

QString toIsoString(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    if (dateTime.timeSpec() == Qt::UTC)
        return wallClock(dateTime, u'T') + u'Z';
    return wallClock(dateTime, u'T') + offsetText(dateTime.offsetFromUtc());
}

QString toStandardText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    if (dateTime.timeSpec() == Qt::UTC)
        return wallClock(dateTime, u' ') + u'Z';
    return wallClock(dateTime, u' ');
}

QString toLocalMinuteText(const QDateTime &dateTime)
{
    return toStandardText(dateTime.toLocalTime()).left(16);
}

QString toLocalDateText(const QDateTime &dateTime)
{
    return toStandardText(dateTime.toLocalTime()).left(10);
}

} // namespace hl
