#pragma once

#include "base/state/provider.h"
#include "features/calendar/models/appointment_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace hl {

class NotificationService;

// Keeps the user's waiting appointment reminders in step with the appointments as the backend lists
// them, whoever changed them: a reminder moves with its appointment, keeping its lead time, and goes
// when the appointment is deleted or no longer the user's to see. It lives as long as the container,
// so a change made while the calendar was not open is caught by the next list.
class AppointmentReminderFollower
{
public:
    explicit AppointmentReminderFollower(std::shared_ptr<NotificationService> reminders);

    // `rows` is every appointment the user may read now.
    void follow(const QList<AppointmentModel> &rows);

private:
    std::shared_ptr<NotificationService> m_reminders;
    // The appointments of the lists followed so far; only their reminders go when they are no longer
    // listed (other reminders share the service).
    QSet<QString> m_listed;
};

// The container's follower, over its reminders.
extern const Provider<std::shared_ptr<AppointmentReminderFollower>> appointmentReminderFollowerProvider;

} // namespace hl
