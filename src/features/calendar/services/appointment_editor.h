#pragma once

#include "base/state/provider.h"
#include "features/calendar/models/appointment_item.h"
#include "features/calendar/models/appointment_model.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace hl {

class AppointmentRepository;
class GoogleCalendarService;
class NotificationService;

// Writes appointments the user creates, edits, drags and deletes, and keeps what hangs on them in
// step: the reminder (one per appointment, tagged with its id, so an edit, move or delete replaces or
// drops exactly that one) and, when the user's Google calendar is linked, the Google event. Every
// failure reaches the caller; a create that fails half way takes back what it made.
class AppointmentEditor
{
public:
    // `google` may be null: nothing is mirrored then.
    AppointmentEditor(AppointmentRepository &appointments, NotificationService &reminders,
                      GoogleCalendarService *google);

    // Stores the appointment (first its Google event when linked) and arms its reminder `lead` before
    // the start; gives the row's id.
    QCoro::Task<QString> create(AppointmentModel appointment, std::chrono::seconds lead);
    // Writes the edited columns of `row` and moves its reminder and Google event along.
    QCoro::Task<void> edit(AppointmentModel row, AppointmentEdit edit, std::chrono::seconds lead);
    // A drag or resize: only the start and end of `row` change.
    QCoro::Task<void> move(AppointmentModel row, QDateTime start, QDateTime end, std::chrono::seconds lead);
    // Deletes `row`, its reminder and its Google event.
    QCoro::Task<void> remove(AppointmentModel row);

private:
    QCoro::Task<void> remind(const AppointmentModel &row, std::chrono::seconds lead);
    bool mirrors(const AppointmentModel &row) const;

    AppointmentRepository &m_appointments;
    NotificationService &m_reminders;
    GoogleCalendarService *m_google;
};

// The container's editor, over its appointment repository, reminders and Google link.
extern const Provider<std::shared_ptr<AppointmentEditor>> appointmentEditorProvider;

} // namespace hl
