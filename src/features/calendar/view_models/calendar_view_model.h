#pragma once

#include "base/error/notice.h"
#include "base/state/subscription.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/calendar/models/appointment_item.h"
#include "features/calendar/models/appointment_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace hl {

class ProviderContainer;
class SyncThrottle;

// What the calendar page shows and does, without a window: the signed-in user's appointments as the
// backend streams them, the people whose rows the timeline shows, and the writes the page asks for
// (create, edit, move, delete), each told afterwards on the page: as a notice when the row was stored
// and only Google or the reminder did not follow, as a failure when the row itself was not. It also
// runs the linked Google calendar's mirror: once per user, then each time the page or the application
// comes back, at most twice in two seconds. The user's waiting reminders follow what others change:
// a reminder moves with its appointment and goes with it.
class CalendarViewModel : public QObject
{
    Q_OBJECT
public:
    explicit CalendarViewModel(ProviderContainer &providers, QObject *parent = nullptr);
    ~CalendarViewModel() override;

    QString userId() const { return m_userId; }
    // The rows to show; none while they load or when they could not be read.
    std::optional<QList<AppointmentModel>> appointments() const;
    std::optional<AppointmentModel> storedRow(const QString &id) const;
    // The line above the views: "" while the appointments load or once they are shown, else why not.
    QString statusText() const { return m_status; }
    std::optional<UserProfileModel> ownProfile() const;
    QList<UserProfileModel> followedUsers() const;
    // New appointments go only into the user's own row.
    bool takesNewAppointmentsIn(const QString &resourceId) const;

    // A dialog's save: throws when the row was not stored, so the dialog stays open with the text.
    QCoro::Task<void> create(AppointmentItem item, std::chrono::seconds lead);
    QCoro::Task<void> edit(AppointmentModel row, AppointmentItem item);
    // A drag or resize; a failure leaves the row where it is and says why on the status line.
    QCoro::Task<void> move(QString id, QDateTime start, QDateTime end);
    QCoro::Task<void> remove(AppointmentModel row);

    // The page or the application came back: the mirror runs again (throttled).
    void requestMirror();
    const SyncThrottle &mirrorTrigger() const { return *m_mirrorTrigger; }

Q_SIGNALS:
    void userChanged();
    void appointmentsChanged();
    void statusChanged();
    void peopleChanged();
    // A notice for the page's message bar.
    void noticeRequested(const hl::Notice &notice);

private:
    void followUser();
    void readAppointments();
    void setStatus(const QString &text);
    void mirror();
    // One pass of the mirror, told on the page when it sent changes Google had not taken, or failed.
    QCoro::Task<void> mirrorAndTell(QString userId);

    ProviderContainer &m_providers;
    QString m_userId;
    QString m_status;
    Subscription m_auth;
    Subscription m_appointments;
    Subscription m_followed;
    Subscription m_ownProfile;
    QString m_mirroredUserId;
    SyncThrottle *m_mirrorTrigger;
};

} // namespace hl
