#include "features/calendar/services/appointment_editor.h"

#include "base/async/async_lock.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_error.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_google_event.h"
#include "features/calendar/services/appointment_reminder.h"
#include "features/calendar/services/google_calendar_service.h"
#include "notify/notification_service.h"

#include <exception>

namespace hl {

namespace {

AppointmentModel edited(AppointmentModel row, const AppointmentEdit &edit)
{
    row.title = edit.title;
    row.location = edit.location;
    row.detailContent = edit.detailContent;
    row.startTime = edit.startTime;
    row.endTime = edit.endTime;
    row.color = edit.color;
    row.partnerId = edit.partnerId;
    return row;
}

// Called from a handler: logs the failure being handled after `line` and gives its text, which is
// for the log, never for the screen.
QString loggedFailure(const QString &line)
{
    const QString text = errorText(std::current_exception());
    qCWarning(logArea()).noquote() << line + text;
    return text;
}

// Removes an event a failed save made; its own failure is logged, the save's is what the user hears.
QCoro::Task<void> dropEvent(GoogleCalendarService &google, QString eventId)
{
    try {
        co_await google.deleteEvent(eventId);
    } catch (...) {
        loggedFailure(QStringLiteral("Failed to cleanup Google Calendar event: "));
    }
}

} // namespace

AppointmentEditor::AppointmentEditor(AppointmentRepository &appointments, NotificationService &reminders,
                                     GoogleCalendarService *google)
    : m_appointments(appointments), m_reminders(reminders), m_google(google)
{
}

QCoro::Task<AppointmentWrite> AppointmentEditor::create(AppointmentModel appointment,
                                                        std::chrono::seconds lead)
{
    if (const std::optional<QString> problem =
            appointmentProblem(appointment.title, appointment.startTime, appointment.endTime))
        throw AppException(*problem);
    AppointmentWrite write;
    // Held from the event to the row, so a mirror pass never finds the event without its row and
    // imports it a second time.
    AsyncLock::Hold turn;
    if (writesGoogleOf(appointment, appointment.creatorId)) {
        turn = co_await m_google->mirrorLock().lock();
        try {
            appointment.googleEventId = co_await m_google->insertEvent(googleEventOf(appointment));
        } catch (...) {
            write.googleFailure = loggedFailure(QStringLiteral("Google Calendar Event Creation Error: "));
            // The next mirror pass makes the event.
            appointment.googleSyncPending = true;
        }
    }
    std::exception_ptr failure;
    try {
        write.id = co_await m_appointments.insertAppointment(appointment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The row was never stored: its Google event would be an orphan the user never sees here.
        if (hasGoogleEvent(appointment))
            co_await dropEvent(*m_google, *appointment.googleEventId);
        std::rethrow_exception(failure);
    }
    turn = {};
    appointment.id = write.id;
    write.reminderFailure = co_await remind(appointment, lead);
    co_return write;
}

QCoro::Task<AppointmentWrite> AppointmentEditor::edit(AppointmentModel row, AppointmentEdit edit,
                                                      QString userId, std::chrono::seconds lead)
{
    AppointmentWrite write{.id = row.id.value_or(QString())};
    const bool hadEvent = hasGoogleEvent(row);
    row = edited(std::move(row), edit);
    // Written with the edit and taken back once Google has it, so a mirror pass never copies the
    // event's older values over an edit Google has not taken, even when this app stops half way.
    if (hadEvent)
        edit.googleSyncPending = true;
    AsyncLock::Hold turn;
    if (writesGoogleOf(row, userId)) {
        turn = co_await m_google->mirrorLock().lock();
        // A row made while Google was unreachable, or before the link, gets its event now; it is
        // stored with the edit, so the row and its event appear together.
        if (!hadEvent && m_google->isConnected()) {
            try {
                edit.googleEventId = co_await m_google->insertEvent(googleEventOf(row));
                edit.googleSyncPending = false;
            } catch (...) {
                write.googleFailure = loggedFailure(QStringLiteral("Google Calendar Event Update Error: "));
                edit.googleSyncPending = true;
            }
        }
    }
    std::exception_ptr failure;
    try {
        co_await m_appointments.updateAppointment(write.id, edit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (edit.googleEventId)
            co_await dropEvent(*m_google, *edit.googleEventId);
        std::rethrow_exception(failure);
    }
    if (turn.isHeld() && hadEvent && m_google->isConnected())
        write.googleFailure = co_await sendToGoogle(write.id, *row.googleEventId, row);
    turn = {};
    write.reminderFailure = co_await remind(row, lead);
    co_return write;
}

QCoro::Task<AppointmentWrite> AppointmentEditor::move(AppointmentModel row, QDateTime start, QDateTime end,
                                                      QString userId, std::chrono::seconds lead)
{
    AppointmentWrite write{.id = row.id.value_or(QString())};
    const bool hasEvent = hasGoogleEvent(row);
    AsyncLock::Hold turn;
    if (writesGoogleOf(row, userId) && hasEvent)
        turn = co_await m_google->mirrorLock().lock();
    // Marked as waiting for Google with the move itself, as an edit is.
    co_await m_appointments.moveAppointment(write.id, start, end,
                                            hasEvent ? std::optional<bool>(true) : std::nullopt);
    row.startTime = start;
    row.endTime = end;
    if (turn.isHeld() && m_google->isConnected())
        write.googleFailure = co_await sendToGoogle(write.id, *row.googleEventId, row);
    turn = {};
    write.reminderFailure = co_await remind(row, lead);
    co_return write;
}

QCoro::Task<AppointmentWrite> AppointmentEditor::remove(AppointmentModel row, QString userId)
{
    AppointmentWrite write{.id = row.id.value_or(QString())};
    const bool creatorsEvent = hasGoogleEvent(row) && !userId.isEmpty() && row.creatorId == userId;
    AsyncLock::Hold turn;
    if (writesGoogleOf(row, userId) && creatorsEvent)
        turn = co_await m_google->mirrorLock().lock();
    co_await m_appointments.deleteAppointment(write.id);
    bool eventKept = creatorsEvent;
    if (turn.isHeld() && m_google->isConnected()) {
        try {
            co_await m_google->deleteEvent(*row.googleEventId);
            eventKept = false;
        } catch (const HttpError &error) {
            if (googleEventGone(error))
                eventKept = false;
            else
                write.googleFailure = loggedFailure(QStringLiteral("Google Calendar Event Deletion Error: "));
        } catch (...) {
            write.googleFailure = loggedFailure(QStringLiteral("Google Calendar Event Deletion Error: "));
        }
    }
    if (eventKept) {
        // The next mirror pass deletes the event rather than bringing the appointment back from it.
        try {
            co_await m_appointments.rememberGoogleRemoval(userId, *row.googleEventId);
        } catch (...) {
            loggedFailure(QStringLiteral("Error keeping the Google event to delete: "));
        }
    }
    turn = {};
    try {
        co_await m_reminders.cancelNotification(write.id);
    } catch (...) {
        write.reminderFailure =
            loggedFailure(QStringLiteral("Error cancelling the appointment's reminder: "));
    }
    co_return write;
}

QCoro::Task<std::optional<QString>> AppointmentEditor::sendToGoogle(QString id, QString eventId,
                                                                    AppointmentModel row)
{
    std::optional<QString> failure;
    try {
        co_await m_google->updateEvent(eventId, googleEventOf(row));
    } catch (...) {
        failure = loggedFailure(QStringLiteral("Google Calendar Event Update Error: "));
    }
    // The row stays marked: the next mirror pass sends the change again.
    if (failure)
        co_return failure;
    try {
        co_await m_appointments.settleGoogleSync(id, std::nullopt);
    } catch (...) {
        // Google has the change; the next pass sends it once more, which changes nothing there.
        loggedFailure(QStringLiteral("Error marking the appointment as in Google Calendar: "));
    }
    co_return std::nullopt;
}

bool AppointmentEditor::writesGoogleOf(const AppointmentModel &row, const QString &userId) const
{
    return m_google && m_google->isConnected() && !userId.isEmpty() && row.creatorId == userId;
}

QCoro::Task<std::optional<QString>> AppointmentEditor::remind(AppointmentModel row, std::chrono::seconds lead)
{
    std::optional<QString> failure;
    try {
        co_await rescheduleAppointmentReminder(m_reminders, std::move(row), lead);
    } catch (...) {
        failure = loggedFailure(QStringLiteral("Error scheduling the appointment's reminder: "));
    }
    co_return failure;
}

const Provider<std::shared_ptr<AppointmentEditor>> appointmentEditorProvider{[](Ref &ref) {
    std::shared_ptr<AppointmentRepository> appointments = ref.watch(appointmentRepo);
    std::shared_ptr<NotificationService> reminders = ref.watch(notificationServiceProvider);
    std::shared_ptr<GoogleCalendarService> google = ref.watch(googleCalendarServiceProvider);
    auto *editor = new AppointmentEditor(*appointments, *reminders, google.get());
    // The editor holds on to what it writes through for as long as it lives.
    return std::shared_ptr<AppointmentEditor>(
        editor, [appointments, reminders, google](AppointmentEditor *gone) { delete gone; });
}};

} // namespace hl
