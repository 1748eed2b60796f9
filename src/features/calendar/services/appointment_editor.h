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

// How a write ended beside its row. The row itself is written when the call returns (a failure to
// write it throws); these say what did not follow it.
struct AppointmentWrite
{
    // The row written.
    QString id;
    // Why the user's Google calendar does not show the change yet, for the log; none when it does or
    // is not linked.
    std::optional<QString> googleFailure;
    // Why the reminder was not armed, moved or dropped along, for the log; none when it was.
    std::optional<QString> reminderFailure;
};

// Writes appointments the user creates, edits, drags and deletes, and keeps what hangs on them in
// step: the reminder (one per appointment, tagged with its id, so an edit, move or delete replaces or
// drops exactly that one) and, when the user's Google calendar is linked and the user created the
// appointment, the Google event. The row comes first: a row that cannot be written fails the call
// and leaves Google as it was, while Google or the reminders failing after the row was written never
// undo it and are only told in the answer. A change Google has not taken is left for the next mirror
// pass to send: a row with an event is marked as waiting with its change until Google has it, a row
// whose event Google failed to make is marked too, and an event Google did not delete is remembered.
class AppointmentEditor
{
public:
    // `google` may be null: nothing is mirrored then.
    AppointmentEditor(AppointmentRepository &appointments, NotificationService &reminders,
                      GoogleCalendarService *google);

    // Stores the appointment with its Google event when linked (none when Google fails) and arms its
    // reminder `lead` before the start.
    QCoro::Task<AppointmentWrite> create(AppointmentModel appointment, std::chrono::seconds lead);
    // Writes the edited columns of `row` for `userId` and moves its reminder and Google event along; a
    // row of the user's without an event gets one.
    QCoro::Task<AppointmentWrite> edit(AppointmentModel row, AppointmentEdit edit, QString userId,
                                       std::chrono::seconds lead);
    // A drag or resize: only the start and end of `row` change.
    QCoro::Task<AppointmentWrite> move(AppointmentModel row, QDateTime start, QDateTime end, QString userId,
                                       std::chrono::seconds lead);
    // Deletes `row`, its reminder and its Google event.
    QCoro::Task<AppointmentWrite> remove(AppointmentModel row, QString userId);

private:
    // Whether `userId`'s Google calendar holds the events of `row`: only its creator's does.
    bool writesGoogleOf(const AppointmentModel &row, const QString &userId) const;
    QCoro::Task<std::optional<QString>> remind(AppointmentModel row, std::chrono::seconds lead);
    // Gives the event of row `id` the values of `row` and, once Google has them, takes back the row's
    // mark of waiting for Google. Why Google did not take them; none when it did.
    QCoro::Task<std::optional<QString>> sendToGoogle(QString id, QString eventId, AppointmentModel row);

    AppointmentRepository &m_appointments;
    NotificationService &m_reminders;
    GoogleCalendarService *m_google;
};

// The container's editor, over its appointment repository, reminders and Google link.
extern const Provider<std::shared_ptr<AppointmentEditor>> appointmentEditorProvider;

} // namespace hl
