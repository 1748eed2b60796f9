/*
 * Reads a date-time with one Scanner that readDate(), readTime() and readZone() advance in turn,
 * so they must be called in the order of the text. tryParseIsoDateTime() turns a failure of any
 * part, or text left over, into an empty result, and parseIsoDateTime() turns that into an
 * exception. Without a zone the text is taken as local time; with one, the result is in UTC.
 */
#include "base/time/iso_date_time_parser.h"

#include "base/time/date_time_format_error.h"

#include <QDate>
#include <QTime>

namespace hl {

namespace {

// A cursor over the text that reads fixed runs of ASCII digits.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character returned at the end matches none of the characters passed to accept(),
    // which therefore needs no end check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool acceptOneOf(QStringView choices)
    {
        if (atEnd() || !choices.contains(peek()))
            return false;
        ++m_pos;
        return true;
    }

    qsizetype digitsAhead() const
    {
        qsizetype n = 0;
        while (m_pos + n < m_text.size() && isDigit(m_text[m_pos + n]))
            ++n;
        return n;
    }

    // Takes exactly `digits` digits and leaves further ones for the next call, which splits
    // "20240315" into 2024, 03 and 15. With too few digits the cursor stays where it is.
    std::optional<int> number(qsizetype digits)
    {
        if (digitsAhead() < digits)
            return std::nullopt;
        int value = 0;
        for (qsizetype i = 0; i < digits; ++i)
            value = value * 10 + (m_text[m_pos++].unicode() - u'0');
        return value;
    }

    // The first three digits of a fraction as milliseconds; the rest is read and dropped.
    std::optional<int> fractionMillis()
    {
        const qsizetype digits = digitsAhead();
        if (digits == 0)
            return std::nullopt;
        int millis = 0;
        // Missing digits count as 0, so a fraction of "5" gives 500, while "1239" gives 123.
        for (qsizetype i = 0; i < 3; ++i)
            millis = millis * 10 + (i < digits ? m_text[m_pos + i].unicode() - u'0' : 0);
        m_pos += digits;
        return millis;
    }

private:
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> readDate(Scanner &in)
{
    int sign = 1;
    if (in.accept(u'-'))
        sign = -1;
    else
        in.accept(u'+');
    // An extended year of up to six digits is only recognisable when a '-' follows it.
    const qsizetype yearDigits = in.digitsAhead();
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    // "2024-03-15" has four digits ahead and comes here; "20240315" has eight and is read as the
    // compact form below. A bare "240315" comes here too and fails for want of a '-'.
    if (yearDigits >= 4 && yearDigits <= 6) {
        year = in.number(yearDigits);
        if (!in.accept(u'-'))
            return std::nullopt;
        month = in.number(2);
        if (!in.accept(u'-'))
            return std::nullopt;
        day = in.number(2);
    } else {
        year = in.number(4);
        month = in.number(2);
        day = in.number(2);
    }
    if (!year || !month || !day)
        return std::nullopt;
    // QDate does the range check: it refuses 30 February, and also year 0, which it does not have.
    const QDate date(sign * *year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTime(Scanner &in)
{
    const std::optional<int> hour = in.number(2);
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    int millis = 0;
    // A colon commits the text to a minute: "12" and "1230" are accepted, "12:" is not. The same
    // holds for the seconds.
    const bool minuteColon = in.accept(u':');
    if (in.digitsAhead() >= 2) {
        minute = *in.number(2);
        const bool secondColon = in.accept(u':');
        if (in.digitsAhead() >= 2) {
            second = *in.number(2);
            // A fraction is read only after seconds. In "12:30.5" the ".5" stays unread and
            // readZone() refuses it.
            if (in.acceptOneOf(u".,")) {
                const std::optional<int> fraction = in.fractionMillis();
                if (!fraction)
                    return std::nullopt;
                millis = *fraction;
            }
        } else if (secondColon) {
            return std::nullopt;
        }
    } else if (minuteColon) {
        return std::nullopt;
    }
    // QTime refuses what two digits allow but a clock does not, such as hour 24 or second 60.
    const QTime time(*hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Reads the zone, if any, into its offset east of UTC in seconds; false for a malformed zone.
bool readZone(Scanner &in, std::optional<int> &offset)
{
    // An offset left empty with a true result means that no zone was written, which differs from
    // the 0 of "Z": the caller takes the first as local time.
    offset.reset();
    if (in.atEnd())
        return true;
    in.accept(u' ');
    if (in.acceptOneOf(u"Zz")) {
        offset = 0;
        return true;
    }
    int sign = 0;
    if (in.accept(u'+'))
        sign = 1;
    else if (in.accept(u'-'))
        sign = -1;
    else
        return false;
    const std::optional<int> hours = in.number(2);
    if (!hours || *hours > 23)
        return false;
    int minutes = 0;
    const bool colon = in.accept(u':');
    if (in.digitsAhead() >= 2) {
        minutes = *in.number(2);
        if (minutes > 59)
            return false;
    } else if (colon) {
        return false;
    }
    // The sign covers the minutes too: "-05:30" gives -(18000 + 1800) = -19800.
    offset = sign * (*hours * 3600 + minutes * 60);
    return true;
}

} // namespace

std::optional<QDateTime> tryParseIsoDateTime(QStringView text)
{
    // Trimmed first, or the space after "2024-03-15 " would be taken for the separator before a
    // time.
    Scanner in(text.trimmed());
    const std::optional<QDate> date = readDate(in);
    if (!date)
        return std::nullopt;
    if (in.atEnd())
        return QDateTime(*date, QTime(0, 0), Qt::LocalTime);
    if (!in.acceptOneOf(u"Tt "))
        return std::nullopt;
    const std::optional<QTime> time = readTime(in);
    if (!time)
        return std::nullopt;
    std::optional<int> offset;
    if (!readZone(in, offset) || !in.atEnd())
        return std::nullopt;
    if (!offset)
        return QDateTime(*date, *time, Qt::LocalTime);
    // Zones east of UTC are ahead of it, so the offset is subtracted: 09:00 at +09:00 (32400 s)
    // becomes 00:00 UTC.
    return QDateTime(*date, *time, Qt::UTC).addSecs(-*offset);
}

QDateTime parseIsoDateTime(QStringView text)
{
    const std::optional<QDateTime> parsed = tryParseIsoDateTime(text);
    // At most 64 characters of the text are quoted, which bounds the message for long input.
    if (!parsed)
        throw DateTimeFormatError(QStringLiteral("Invalid date-time: \"%1\"").arg(text.left(64)));
    return *parsed;
}

} // namespace hl
