#include "features/calendar/services/appointment_editor.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/shell/services/notification_service.h"

#include <exception>

namespace hl {

namespace {

GoogleEventFields eventFieldsOf(const AppointmentModel &row)
{
    return {.summary = row.title,
            .start = row.startTime,
            .end = row.endTime,
            .description = row.detailContent.value_or(QString()),
            .location = row.location.value_or(QString())};
}

// Removes an event a failed save made; its own failure is printed, the save's is what the user hears.
QCoro::Task<void> dropEvent(GoogleCalendarService &google, QString eventId)
{
    try {
        co_await google.deleteEvent(eventId);
    } catch (...) {
        printLine(QStringLiteral("Error removing the Google event of a failed save: ") +
                  errorText(std::current_exception()));
    }
}

} // namespace

AppointmentEditor::AppointmentEditor(AppointmentRepository &appointments, NotificationService &reminders,
                                     GoogleCalendarService *google)
    : m_appointments(appointments), m_reminders(reminders), m_google(google)
{
}

QCoro::Task<QString> AppointmentEditor::create(AppointmentModel appointment, std::chrono::seconds lead)
{
    if (const std::optional<QString> problem =
            appointmentProblem(appointment.title, appointment.startTime, appointment.endTime))
        throw AppException(*problem);
    if (m_google && m_google->isConnected())
        appointment.googleEventId = co_await m_google->insertEvent(eventFieldsOf(appointment));
    std::exception_ptr failure;
    try {
        appointment.id = co_await m_appointments.insertAppointment(appointment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The row was never stored: its Google event would be an orphan the user never sees here.
        if (appointment.googleEventId)
            co_await dropEvent(*m_google, *appointment.googleEventId);
        std::rethrow_exception(failure);
    }
    co_await remind(appointment, lead);
    co_return *appointment.id;
}

QCoro::Task<void> AppointmentEditor::edit(AppointmentModel row, AppointmentEdit edit,
                                          std::chrono::seconds lead)
{
    const QString id = row.id.value_or(QString());
    co_await m_appointments.updateAppointment(id, edit);
    row.title = edit.title;
    row.location = edit.location;
    row.detailContent = edit.detailContent;
    row.startTime = edit.startTime;
    row.endTime = edit.endTime;
    row.color = edit.color;
    row.partnerId = edit.partnerId;
    co_await remind(row, lead);
    if (mirrors(row))
        co_await m_google->updateEvent(*row.googleEventId, eventFieldsOf(row));
}

QCoro::Task<void> AppointmentEditor::move(AppointmentModel row, QDateTime start, QDateTime end,
                                          std::chrono::seconds lead)
{
    co_await m_appointments.moveAppointment(row.id.value_or(QString()), start, end);
    row.startTime = start;
    row.endTime = end;
    co_await remind(row, lead);
    if (mirrors(row))
        co_await m_google->updateEvent(*row.googleEventId, eventFieldsOf(row));
}

QCoro::Task<void> AppointmentEditor::remove(AppointmentModel row)
{
    const QString id = row.id.value_or(QString());
    co_await m_appointments.deleteAppointment(id);
    co_await m_reminders.cancelNotification(id);
    if (mirrors(row))
        co_await m_google->deleteEvent(*row.googleEventId);
}

QCoro::Task<void> AppointmentEditor::remind(const AppointmentModel &row, std::chrono::seconds lead)
{
    const QString tag = row.id.value_or(QString());
    co_await m_reminders.cancelNotification(tag);
    co_await m_reminders.scheduleAppointmentNotification(row.location.value_or(QString()), tag, row.startTime,
                                                         row.title, lead);
}

bool AppointmentEditor::mirrors(const AppointmentModel &row) const
{
    return m_google && m_google->isConnected() && row.googleEventId && !row.googleEventId->isEmpty();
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
