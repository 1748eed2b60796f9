#include "features/board/models/time_utils.h"

namespace hl {

namespace {

constexpr qint64 secondsPerMinute = 60;
constexpr qint64 secondsPerHour = 60 * secondsPerMinute;
constexpr qint64 secondsPerDay = 24 * secondsPerHour;

// A post counts as edited when it was saved again two whole minutes or more after it was written.
bool isEdited(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    return createdAt.secsTo(updatedAt) / secondsPerMinute > 1;
}

// The elapsed hours or minutes of less than a day, or "방금".
QString shortSpan(qint64 seconds)
{
    if (seconds >= secondsPerHour)
        return QString::number(seconds / secondsPerHour) + u"시간";
    if (seconds >= secondsPerMinute)
        return QString::number(seconds / secondsPerMinute) + u"분";
    return QStringLiteral("방금");
}

QString agoSuffix(bool isUpdated)
{
    return isUpdated ? QStringLiteral("전 수정됨") : QStringLiteral("전 작성됨");
}

} // namespace

QString TimeUtils::getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    return getDisplayTime(createdAt, updatedAt, QDateTime::currentDateTime());
}

QString TimeUtils::getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt, const QDateTime &now)
{
    if (isEdited(createdAt, updatedAt))
        return _getTimeAgoText(updatedAt, now, true);
    return _getTimeAgoText(createdAt, now);
}

QString TimeUtils::getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt)
{
    return getDetailedTime(createdAt, updatedAt, QDateTime::currentDateTime());
}

QString TimeUtils::getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt, const QDateTime &now)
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
    if (days >= 28) {
        const QDate date = time.toLocalTime().date();
        const QString text = QStringLiteral("%1년 %2월 %3일")
                                 .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                                 .arg(date.month())
                                 .arg(date.day());
        return text + (isUpdated ? QStringLiteral("에 수정됨") : QStringLiteral("에 작성됨"));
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
