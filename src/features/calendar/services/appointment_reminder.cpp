#include "features/calendar/services/appointment_reminder.h"

#include "notify/notification_service.h"

namespace hl {

QString appointmentReminderBody(const AppointmentModel &appointment)
{
    return appointment.location.value_or(QString()) + u'\n' + appointment.detailContent.value_or(QString());
}

QCoro::Task<void> rescheduleAppointmentReminder(NotificationService &reminders, AppointmentModel appointment,
                                                std::chrono::seconds lead)
{
    const QString tag = appointment.id.value_or(QString());
    // One that followed the appointment while this one was being cancelled goes as well: this is newer.
    do {
        co_await reminders.cancelNotification(tag);
    } while (reminders.pendingReminderCount(tag) > 0);
    co_await reminders.scheduleAppointmentNotification(appointmentReminderBody(appointment), tag,
                                                       appointment.startTime, appointment.title, lead);
}

QCoro::Task<void> followAppointmentReminder(NotificationService &reminders, AppointmentModel appointment)
{
    const QString tag = appointment.id.value_or(QString());
    const std::optional<WaitingReminder> waiting = reminders.waitingReminder(tag);
    if (!waiting)
        co_return;
    const QString body = appointmentReminderBody(appointment);
    if (waiting->startTime == appointment.startTime && waiting->title == appointment.title &&
        waiting->body == body)
        co_return;
    co_await reminders.cancelNotification(tag);
    // Armed again meanwhile by a change made here, which knows the newer lead time.
    if (reminders.pendingReminderCount(tag) > 0)
        co_return;
    co_await reminders.scheduleAppointmentNotification(body, tag, appointment.startTime, appointment.title,
                                                       waiting->lead);
}

} // namespace hl
