#include "features/board/models/time_utils.h"

#include <QTimeZone>

namespace hl {

namespace {

constexpr qint64 secondsPerMinute = 60;
constexpr qint64 secondsPerHour = 60 * secondsPerMinute;
constexpr qint64 secondsPerDay = 24 * secondsPerHour;

// A post counts as edited when it was saved again two whole minutes or more after it was written.
bool isEdited(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    // The division drops the remainder: 119 seconds give 1 and do not count, 120 give 2 and do. An
    // update time before the creation time never counts.
    return createdAt.secsTo(updatedAt) / secondsPerMinute > 1;
}

// The elapsed hours or minutes of less than a day, or "방금".
QString shortSpan(qint64 seconds)
{
    if (seconds >= secondsPerHour)
        return QString::number(seconds / secondsPerHour) + u"시간";
    if (seconds >= secondsPerMinute)
        return QString::number(seconds / secondsPerMinute) + u"분";
    // A time slightly in the future, as with clocks that disagree, has negative seconds and ends
    // up here too.
    return QStringLiteral("방금");
}

// The date of `time` on this machine's calendar. Asking the zone directly costs a tenth of converting
// the date-time, which matters for a board of thousands of old posts.
QDate localDate(const QDateTime &time)
{
    if (time.timeSpec() == Qt::LocalTime)
        return time.date();
    // The zone is looked up once, on the first call that gets here, and kept for the life of the
    // process.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 localMs = time.toMSecsSinceEpoch() + qint64(zone.offsetFromUtc(time)) * 1000;
    // Division rounds toward zero, so times before 1970 need the shift to round down: -1 ms gives
    // day -1, 1969-12-31, not day 0.
    return QDate(1970, 1, 1).addDays(localMs >= 0 ? localMs / 86400000 : (localMs - 86399999) / 86400000);
}

// Writes one or two digits without a leading zero, so the number must lie between 0 and 99; months
// and days do.
void appendNumber(QString &text, int number)
{
    if (number >= 10)
        text.append(QChar(u'0' + number / 10));
    text.append(QChar(u'0' + number % 10));
}

QString agoSuffix(bool isUpdated)
{
    return isUpdated ? QStringLiteral("전 수정됨") : QStringLiteral("전 작성됨");
}

} // namespace

QString TimeUtils::getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    // The clock is read only here; the overload taking `now` gives the same text for the same
    // input.
    return getDisplayTime(createdAt, updatedAt, QDateTime::currentDateTimeUtc());
}

QString TimeUtils::getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt,
                                  const QDateTime &now)
{
    // For an edited post the age runs from the edit, not from the writing.
    if (isEdited(createdAt, updatedAt))
        return _getTimeAgoText(updatedAt, now, true);
    return _getTimeAgoText(createdAt, now);
}

QString TimeUtils::getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    return getDetailedTime(createdAt, updatedAt, QDateTime::currentDateTimeUtc());
}

QString TimeUtils::getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt,
                                   const QDateTime &now)
{
    if (isEdited(createdAt, updatedAt))
        return _getDetailedTimeText(updatedAt, now, true);
    return _getDetailedTimeText(createdAt, now);
}

QString TimeUtils::_getTimeAgoText(const QDateTime &time, const QDateTime &now, bool isUpdated)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 days = seconds / secondsPerDay;
    QString span;
    // The largest unit that fits wins, with months of 30 days and years of 365: 10 days give "1주",
    // 364 days "12달", 400 days "1년".
    if (days >= 365)
        span = QString::number(days / 365) + u"년";
    else if (days >= 30)
        span = QString::number(days / 30) + u"달";
    else if (days >= 7)
        span = QString::number(days / 7) + u"주";
    else if (days >= 1)
        span = QString::number(days) + u"일";
    else
        span = shortSpan(seconds);
    return span + agoSuffix(isUpdated);
}

QString TimeUtils::_getDetailedTimeText(const QDateTime &time, const QDateTime &now, bool isUpdated)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 days = seconds / secondsPerDay;
    // Weeks therefore stop at 3, for 27 days. From 28 on the text is a date such as "24년 3월 5일에
    // 작성됨".
    if (days >= 28) {
        const QDate date = localDate(time);
        QString text;
        // The longest result, with a two-digit month and day, has exactly 16 characters, so the
        // text is allocated once.
        text.reserve(16);
        const int year = date.year() % 100;
        // Unlike month and day, the year keeps its leading zero: 2005 becomes "05".
        text.append(QChar(u'0' + year / 10));
        text.append(QChar(u'0' + year % 10));
        text.append(u"년 ");
        appendNumber(text, date.month());
        text.append(u"월 ");
        appendNumber(text, date.day());
        text.append(isUpdated ? u"일에 수정됨" : u"일에 작성됨");
        return text;
    }
    QString span;
    if (days >= 7)
        span = QString::number(days / 7) + u"주";
    else if (days >= 1)
        span = QString::number(days) + u"일";
    else
        span = shortSpan(seconds);
    return span + agoSuffix(isUpdated);
}

} // namespace hl
