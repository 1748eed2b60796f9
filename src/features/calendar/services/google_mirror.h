#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/calendar/models/appointment_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class AppointmentRepository;
class ProviderContainer;
class GoogleCalendarService;
class NotificationService;

// What one mirror pass wrote.
struct GoogleMirrorCounts
{
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    // Changes made here that Google had not taken: those it took in this pass, and those it still did
    // not (they wait for the next pass).
    int sent = 0;
    int unsent = 0;

    GoogleMirrorCounts &operator+=(const GoogleMirrorCounts &other);
    friend bool operator==(const GoogleMirrorCounts &, const GoogleMirrorCounts &) = default;
};

// Copies the signed-in user's primary Google calendar into that user's appointments. Events become
// rows marked as imported (the creator's followers never see them); a changed event rewrites its
// row, an unchanged one is left alone; a row imported by this user whose event is gone is deleted,
// but only when the row lies inside the listed window, so older and later rows stay. Rows of other
// users are never touched. A change made here that Google has not taken (a row marked as waiting, an
// event whose appointment was deleted) goes the other way: it is sent to Google first, and Google's
// older copy never overwrites it nor brings a deleted appointment back. A reminder waiting for a row
// moves with it, keeping its lead time, and goes with it. One pass runs at a time, and never while the
// appointment editor is half way through a change of both sides.
class GoogleMirror
{
public:
    using Clock = std::function<QDateTime()>;

    // `reminders` may be null: no reminder is touched then.
    GoogleMirror(GoogleCalendarService &google, AppointmentRepository &appointments,
                 NotificationService *reminders, Clock clock = {});

    // One pass for that user, and one more when a pass was asked for while it ran: what changed in
    // Google meanwhile may have been listed too early. None when the service is not connected, or
    // when a pass is already running (that one then runs again). A failure throws and leaves the rows
    // written so far.
    QCoro::Task<std::optional<GoogleMirrorCounts>> mirror(QString userId);
    // What the calendar page does when it opens: when the user's profile has Google Calendar enabled
    // and keeps a refresh token, connects the service from it (unless connected already), then runs a
    // pass. None when there is no profile, when it does not ask for it or the token no longer works.
    QCoro::Task<std::optional<GoogleMirrorCounts>> start(std::optional<UserProfileModel> profile,
                                                         QString userId);
    bool isRunning() const { return m_running; }

private:
    QCoro::Task<GoogleMirrorCounts> pass(QString userId);
    // Gives Google a change of `row` it has not taken, making the event of a row that has none (or
    // whose event Google no longer has), and takes back the row's mark; whether Google took it.
    QCoro::Task<bool> send(AppointmentModel row);
    // Deletes an event whose appointment was deleted here and forgets it; whether it is gone.
    QCoro::Task<bool> sendRemoval(QString userId, QString eventId);
    // Moves the waiting reminders of the rows a pass rewrote, and drops those of the rows it deleted.
    QCoro::Task<void> followReminders(QList<AppointmentModel> moved, QStringList deleted);

    GoogleCalendarService &m_google;
    AppointmentRepository &m_appointments;
    NotificationService *m_reminders;
    Clock m_clock;
    bool m_running = false;
    // The user of a pass asked for while one ran; empty when none was.
    QString m_againFor;
};

// The container's mirror, over its Google link, appointment repository and reminders: one, so passes
// never overlap.
extern const Provider<std::shared_ptr<GoogleMirror>> googleMirrorProvider;

// The calendar page's start: GoogleMirror::start with the container's mirror and profiles.
QCoro::Task<std::optional<GoogleMirrorCounts>> startGoogleMirror(ProviderContainer &providers,
                                                                 QString userId);

} // namespace hl
