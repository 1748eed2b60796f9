/*
 * Turns an appointment's times into a short status relative to `now`, and provides the appointment
 * of a to-do by its id.
 */
#include "features/calendar/view_models/todo_appointment_status.h"

#include "base/state/provider_container.h"
#include "features/calendar/repo/appointment_repository.h"

namespace hl {

namespace {

constexpr qint64 minutesPerHour = 60;
constexpr qint64 minutesPerDay = 1440;
constexpr qint64 minutesPerWeek = 10080;
// A month counts as 30 days: 30 * 1440 = 43200 minutes.
constexpr qint64 minutesPerMonth = 43200;

} // namespace

QString appointmentStatusText(const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    // An appointment ending exactly now is not over yet.
    if (now.msecsTo(end) < 0)
        return QStringLiteral("종료됨");
    const qint64 untilStart = now.msecsTo(start);
    if (untilStart < 0)
        return QStringLiteral("진행중");
    // Whole minutes, rounded down: a start 59 seconds away gives 0 and reads as immediate.
    const qint64 minutes = untilStart / 60000;
    if (minutes == 0)
        return QStringLiteral("즉시");
    // The largest unit is tested first and the rest is dropped: 13 days are 18720 minutes, and
    // 18720 / 10080 gives 1 week.
    if (minutes >= minutesPerMonth)
        return QString::number(minutes / minutesPerMonth) + QStringLiteral("달 뒤");
    if (minutes >= minutesPerWeek)
        return QString::number(minutes / minutesPerWeek) + QStringLiteral("주 뒤");
    if (minutes >= minutesPerDay)
        return QString::number(minutes / minutesPerDay) + QStringLiteral("일 뒤");
    if (minutes < minutesPerHour)
        return QString::number(minutes) + QStringLiteral("분 뒤");
    return QString::number(minutes / minutesPerHour) + QStringLiteral("시간 뒤");
}

const FutureProviderFamily<std::optional<AppointmentModel>, QString> todoAppointmentProvider{
    [](Ref &ref, QString appointmentId) { return ref.read(appointmentRepo)->getAppointment(appointmentId); },
    Disposal::AutoDispose};

} // namespace hl
