#pragma once

#include "features/calendar/models/appointment_model.h"

#include <QString>

#include <QCoroTask>

#include <chrono>

namespace hl {

class NotificationService;

// What an appointment's reminder says under its subject: the place, a line break, then the notes.
QString appointmentReminderBody(const AppointmentModel &appointment);

// Replaces the appointment's reminder (tagged with its id, so exactly its own) with one `lead` before
// its start. Throws when the reminders cannot be reached.
QCoro::Task<void> rescheduleAppointmentReminder(NotificationService &reminders, AppointmentModel appointment,
                                                std::chrono::seconds lead);

// Takes the appointment's waiting reminder along when the appointment changed under it (its start,
// subject, place or notes), keeping the lead time it was armed with. Nothing when none waits or it
// still fits. Throws when the reminders cannot be reached.
QCoro::Task<void> followAppointmentReminder(NotificationService &reminders, AppointmentModel appointment);

} // namespace hl
