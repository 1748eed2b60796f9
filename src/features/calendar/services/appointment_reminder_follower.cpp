/*
 * Compares each new list of appointments with the one before and starts background tasks that move
 * or cancel reminders. follow only decides; followOne and dropOne do the waiting work, so follow
 * returns before the reminders have changed.
 */
#include "features/calendar/services/appointment_reminder_follower.h"

#include "base/async/spawn.h"
#include "features/calendar/services/appointment_reminder.h"
#include "notify/notification_service.h"

namespace hl {

namespace {

// The tasks hold the service, so they may outlive the follower.
QCoro::Task<void> followOne(std::shared_ptr<NotificationService> reminders, AppointmentModel row)
{
    co_await followAppointmentReminder(*reminders, std::move(row));
}

QCoro::Task<void> dropOne(std::shared_ptr<NotificationService> reminders, QString id)
{
    co_await reminders->cancelNotification(std::move(id));
}

} // namespace

AppointmentReminderFollower::AppointmentReminderFollower(std::shared_ptr<NotificationService> reminders)
    : m_reminders(std::move(reminders))
{
}

void AppointmentReminderFollower::follow(const QList<AppointmentModel> &rows)
{
    QSet<QString> listed;
    listed.reserve(rows.size());
    for (const AppointmentModel &row : rows) {
        if (!row.id)
            continue;
        // Listed even without a reminder, since one may be armed before the next list.
        listed.insert(*row.id);
        if (m_reminders->pendingReminderCount(*row.id) > 0)
            spawn(followOne(m_reminders, row), QStringLiteral("Error moving an appointment's reminder: "));
    }
    // With {a, b} listed before and only b now, a's waiting reminder is cancelled.
    for (const QString &id : std::as_const(m_listed)) {
        if (!listed.contains(id) && m_reminders->pendingReminderCount(id) > 0)
            spawn(dropOne(m_reminders, id), QStringLiteral("Error cancelling the appointment's reminder: "));
    }
    // Replaced, not merged: an id that went is dropped once.
    m_listed = std::move(listed);
}

const Provider<std::shared_ptr<AppointmentReminderFollower>> appointmentReminderFollowerProvider{
    [](Ref &ref) {
        return std::make_shared<AppointmentReminderFollower>(ref.watch(notificationServiceProvider));
    }};

} // namespace hl
