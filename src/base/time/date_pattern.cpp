/*
 * Turns a date-time into text by walking the pattern once from left to right. formatDatePattern()
 * passes each run of one repeated letter to field() with its length, hands quoted text to
 * appendQuoted() and copies other characters. A change of letter ends a run, so "yyyyMMdd" needs
 * no separators. An invalid date-time gives an empty text.
 */
#include "base/time/date_pattern.h"

#include <QDate>
#include <QTime>

#include <array>
#include <cstdlib>

namespace hl {

namespace {

// Must stay in calendar order: field() indexes it with month() - 1, and dayNames with dayOfWeek()
// - 1, where Qt counts Monday as 1.
constexpr std::array<const char16_t *, 12> monthNames{u"January",   u"February", u"March",    u"April",
                                                      u"May",       u"June",     u"July",     u"August",
                                                      u"September", u"October",  u"November", u"December"};
constexpr std::array<const char16_t *, 7> dayNames{u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                   u"Friday", u"Saturday", u"Sunday"};

QString padded(int value, qsizetype width)
{
    // The width is a minimum, as rightJustified() does not truncate by default: 2024 at width 1
    // stays "2024".
    return QString::number(value).rightJustified(width, u'0');
}

QString name(const char16_t *fullName, qsizetype count)
{
    const QString full = QString::fromUtf16(fullName);
    return count >= 4 ? full : full.left(3);
}

QString fraction(int millis, qsizetype count)
{
    const QString digits = padded(millis, 3);
    // Cuts rather than rounds: 987 ms gives "9" for S and "98" for SS. Longer runs get zeros at
    // the end, so 7 ms at count 5 gives "00700".
    return count <= 3 ? digits.left(count) : digits + QString(count - 3, u'0');
}

QString field(const QDateTime &dateTime, QChar letter, qsizetype count)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int hour = time.hour();
    switch (letter.unicode()) {
    case u'y':
        // Only a run of exactly two is shortened: 2005 gives "05" for yy but "2005" for y. The
        // sign is dropped, which leaves the era to G.
        return count == 2 ? padded(std::abs(date.year()) % 100, 2) : padded(std::abs(date.year()), count);
    case u'M':
    case u'L':
        return count >= 3 ? name(monthNames[date.month() - 1], count) : padded(date.month(), count);
    case u'd':
        return padded(date.day(), count);
    case u'E':
    case u'c':
        return name(dayNames[date.dayOfWeek() - 1], count);
    case u'D':
        return padded(date.dayOfYear(), count);
    case u'a':
        return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    case u'h':
        // This clock has no hour 0: 0 and 12 both give 12, and 13 gives 1.
        return padded(hour % 12 == 0 ? 12 : hour % 12, count);
    case u'H':
        return padded(hour, count);
    case u'k':
        return padded(hour == 0 ? 24 : hour, count);
    case u'K':
        return padded(hour % 12, count);
    case u'm':
        return padded(time.minute(), count);
    case u's':
        return padded(time.second(), count);
    case u'S':
        return fraction(time.msec(), count);
    case u'G':
        return date.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC");
    default: // a letter with no meaning here is copied, as any other character
        return QString(count, letter);
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Copies a quoted literal starting at the opening quote; returns the index after the closing one.
qsizetype appendQuoted(QStringView pattern, qsizetype open, QString &out)
{
    qsizetype i = open + 1;
    while (i < pattern.size()) {
        if (pattern[i] != u'\'') {
            // A doubled quote has to be tested before a single one, which ends the literal.
            out += pattern[i++];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
            out += u'\'';
            i += 2;
        } else {
            return i + 1;
        }
    }
    // The quote was never closed: the rest of the pattern has been copied as literal text, and the
    // returned size ends the caller's loop.
    return i;
}

} // namespace

QString formatDatePattern(const QDateTime &dateTime, QStringView pattern)
{
    QString out;
    if (!dateTime.isValid())
        return out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Tested before appendQuoted(), which in "h''m" would take the second quote as the end
            // of an empty literal and write nothing.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                out += u'\'';
                i += 2;
            } else {
                i = appendQuoted(pattern, i, out);
            }
        } else if (isAsciiLetter(c)) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c)
                ++run;
            out += field(dateTime, c, run);
            i += run;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace hl
