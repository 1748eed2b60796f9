#include "features/calendar/services/appointment_reminder.h"

#include "features/shell/services/notification_service.h"

namespace hl {

QString appointmentReminderBody(const AppointmentModel &appointment)
{
    return appointment.location.value_or(QString()) + u'\n' + appointment.detailContent.value_or(QString());
}

QCoro::Task<void> rescheduleAppointmentReminder(NotificationService &reminders, AppointmentModel appointment,
                                                std::chrono::seconds lead)
{
    const QString tag = appointment.id.value_or(QString());
    co_await reminders.cancelNotification(tag);
    co_await reminders.scheduleAppointmentNotification(appointmentReminderBody(appointment), tag,
                                                       appointment.startTime, appointment.title, lead);
}

} // namespace hl
