#include "features/calendar/services/google_mirror.h"

#include "base/async/async_lock.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/net/http_error.h"
#include "base/state/provider_container.h"
#include "features/accounts/services/user_profile_lookup.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_google_event.h"
#include "features/calendar/services/appointment_reminder.h"
#include "features/calendar/services/google_calendar_service.h"
#include "notify/notification_service.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <utility>

namespace hl {

namespace {

// The window listed, around the moment of the pass.
constexpr qint64 mirroredPastDays = 60;
constexpr qint64 mirroredFutureDays = 180;
// Stored with every imported appointment: data of the calendar, not a colour of the page.
const QColor importedColour(0x21, 0x96, 0xf3);

// A timed event as the mirror keeps it; all-day events, events without an id and events that end
// before they start are none.
struct MirroredEvent
{
    QString id;
    QString title;
    QString location;
    QString description;
    QDateTime start;
    QDateTime end;
};

QDateTime eventTime(const QJsonObject &event, const QString &key)
{
    const QString text = event.value(key).toObject().value(QStringLiteral("dateTime")).toString();
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

std::optional<MirroredEvent> mirroredEvent(const QJsonObject &event)
{
    MirroredEvent mirrored{
        .id = event.value(QStringLiteral("id")).toString(),
        .title = event.value(QStringLiteral("summary")).toString(),
        .location = event.value(QStringLiteral("location")).toString(),
        .description = event.value(QStringLiteral("description")).toString(),
        .start = eventTime(event, QStringLiteral("start")),
        .end = eventTime(event, QStringLiteral("end")),
    };
    if (mirrored.id.isEmpty() || !mirrored.start.isValid() || !mirrored.end.isValid() ||
        mirrored.end < mirrored.start)
        return std::nullopt;
    if (mirrored.title.trimmed().isEmpty())
        mirrored.title = QStringLiteral("No Title");
    return mirrored;
}

// Absent and empty text are the same here, so an event without a location is not rewritten each pass.
bool sameAs(const AppointmentModel &row, const MirroredEvent &event)
{
    return row.title == event.title && row.location.value_or(QString()) == event.location &&
           row.detailContent.value_or(QString()) == event.description && row.startTime == event.start &&
           row.endTime == event.end;
}

AppointmentModel importedRow(const MirroredEvent &event, const QString &userId, const QDateTime &now)
{
    AppointmentModel row;
    row.creatorId = userId;
    row.partnerId = {userId};
    row.title = event.title;
    row.location = event.location;
    row.detailContent = event.description;
    row.color = importedColour;
    row.createdAt = now;
    row.startTime = event.start;
    row.endTime = event.end;
    row.googleEventId = event.id;
    row.importedFromGoogle = true;
    return row;
}

AppointmentEdit editFor(const AppointmentModel &row, const MirroredEvent &event)
{
    return {.title = event.title,
            .location = event.location,
            .detailContent = event.description,
            .startTime = event.start,
            .endTime = event.end,
            .color = row.color,
            .partnerId = row.partnerId};
}

AppointmentModel rewritten(AppointmentModel row, const MirroredEvent &event)
{
    row.title = event.title;
    row.location = event.location;
    row.detailContent = event.description;
    row.startTime = event.start;
    row.endTime = event.end;
    return row;
}

} // namespace

GoogleMirrorCounts &GoogleMirrorCounts::operator+=(const GoogleMirrorCounts &other)
{
    inserted += other.inserted;
    updated += other.updated;
    deleted += other.deleted;
    sent += other.sent;
    unsent += other.unsent;
    return *this;
}

GoogleMirror::GoogleMirror(GoogleCalendarService &google, AppointmentRepository &appointments,
                           NotificationService *reminders, Clock clock)
    : m_google(google)
    , m_appointments(appointments)
    , m_reminders(reminders)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QCoro::Task<std::optional<GoogleMirrorCounts>> GoogleMirror::mirror(QString userId)
{
    if (!m_google.isConnected() || userId.isEmpty())
        co_return std::nullopt;
    if (m_running) {
        m_againFor = userId;
        co_return std::nullopt;
    }
    m_running = true;
    GoogleMirrorCounts counts;
    try {
        do {
            counts += co_await pass(userId);
            userId = std::exchange(m_againFor, QString());
        } while (!userId.isEmpty() && m_google.isConnected());
    } catch (...) {
        m_running = false;
        m_againFor.clear();
        throw;
    }
    m_running = false;
    co_return counts;
}

QCoro::Task<std::optional<GoogleMirrorCounts>> GoogleMirror::start(std::optional<UserProfileModel> profile,
                                                                   QString userId)
{
    if (!profile)
        co_return std::nullopt;
    const bool enabled = profile->hasGoogleCalendarEnabled;
    const QString token = profile->googleRefreshToken.value_or(QString());
    printLine(QStringLiteral("Google Calendar enabled: ") +
              (enabled ? QStringLiteral("true") : QStringLiteral("false")));
    if (!enabled || token.isEmpty())
        co_return std::nullopt;
    if (!m_google.isConnected()) {
        const bool connected = co_await m_google.initializeFromStoredCredentials(token);
        if (!connected)
            co_return std::nullopt;
    }
    co_return co_await mirror(userId);
}

QCoro::Task<GoogleMirrorCounts> GoogleMirror::pass(QString userId)
{
    const AsyncLock::Hold turn = co_await m_google.mirrorLock().lock();
    const QDateTime now = m_clock();
    const QDateTime from = now.addDays(-mirroredPastDays);
    const QDateTime to = now.addDays(mirroredFutureDays);
    const QList<QJsonObject> listed = co_await m_google.listEventsBetween(from, to);
    const QList<AppointmentModel> rows = co_await m_appointments.getGoogleLinkedAppointments(userId);
    const QStringList removals = co_await m_appointments.googleRemovals(userId);

    // Changes made here go to Google before anything comes back: the listing still holds Google's
    // older copy of them, which is left alone in this pass, whether Google took them or not.
    GoogleMirrorCounts counts;
    QSet<QString> sentEvents;
    for (const AppointmentModel &row : rows) {
        if (!row.googleSyncPending)
            continue;
        if (row.googleEventId)
            sentEvents.insert(*row.googleEventId);
        const bool taken = co_await send(row);
        ++(taken ? counts.sent : counts.unsent);
    }
    for (const QString &eventId : removals) {
        sentEvents.insert(eventId);
        const bool taken = co_await sendRemoval(userId, eventId);
        ++(taken ? counts.sent : counts.unsent);
    }

    // Of two rows with one event id the later wins, as the list is read in order.
    QHash<QString, AppointmentModel> byEvent;
    for (const AppointmentModel &row : rows) {
        if (row.googleEventId)
            byEvent.insert(*row.googleEventId, row);
    }

    QSet<QString> listedIds;
    QList<AppointmentModel> inserts;
    QList<AppointmentModel> moved;
    for (const QJsonObject &json : listed) {
        const std::optional<MirroredEvent> event = mirroredEvent(json);
        if (!event)
            continue;
        if (listedIds.contains(event->id))
            continue;
        listedIds.insert(event->id);
        if (sentEvents.contains(event->id))
            continue;
        const auto found = byEvent.constFind(event->id);
        if (found == byEvent.constEnd()) {
            inserts.append(importedRow(*event, userId, now));
        } else if (!sameAs(*found, *event)) {
            co_await m_appointments.updateAppointment(*found->id, editFor(*found, *event));
            moved.append(rewritten(*found, *event));
            ++counts.updated;
        }
    }
    co_await m_appointments.insertAppointments(inserts);
    counts.inserted = int(inserts.size());

    // Only this user's imported rows inside the listed window: an event outside it was not asked for.
    // A row waiting for Google keeps its change, even when Google dropped its event meanwhile.
    QStringList gone;
    for (const AppointmentModel &row : rows) {
        if (row.importedFromGoogle && row.id && row.googleEventId && !row.googleSyncPending &&
            !listedIds.contains(*row.googleEventId) && row.endTime > from && row.startTime < to)
            gone.append(*row.id);
    }
    QStringList deleted;
    if (!gone.isEmpty())
        deleted = co_await m_appointments.deleteCreatorsAppointments(userId, gone);
    counts.deleted = int(deleted.size());
    co_await followReminders(std::move(moved), std::move(deleted));
    printLine(
        QStringLiteral("Google Calendar mirrored: %1 added, %2 changed, %3 removed, %4 sent, %5 not sent")
            .arg(counts.inserted)
            .arg(counts.updated)
            .arg(counts.deleted)
            .arg(counts.sent)
            .arg(counts.unsent));
    co_return counts;
}

QCoro::Task<bool> GoogleMirror::send(AppointmentModel row)
{
    std::optional<QString> made;
    std::exception_ptr failure;
    try {
        bool eventGone = !hasGoogleEvent(row);
        if (!eventGone) {
            try {
                co_await m_google.updateEvent(*row.googleEventId, googleEventOf(row));
            } catch (const HttpError &error) {
                if (!googleEventGone(error))
                    throw;
                eventGone = true;
            }
        }
        if (eventGone)
            made = co_await m_google.insertEvent(googleEventOf(row));
        co_await m_appointments.settleGoogleSync(*row.id, made);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    qCWarning(logArea()).noquote() << QStringLiteral("Error sending a waiting change to Google Calendar: ") +
                                          errorText(failure);
    // An event the row does not name would come back as a second appointment.
    if (made) {
        try {
            co_await m_google.deleteEvent(*made);
        } catch (...) {
            qCWarning(logArea()).noquote() << QStringLiteral("Failed to cleanup Google Calendar event: ") +
                                                  errorText(std::current_exception());
        }
    }
    co_return false;
}

QCoro::Task<bool> GoogleMirror::sendRemoval(QString userId, QString eventId)
{
    std::exception_ptr failure;
    try {
        try {
            co_await m_google.deleteEvent(eventId);
        } catch (const HttpError &error) {
            if (!googleEventGone(error))
                throw;
        }
        co_await m_appointments.forgetGoogleRemoval(userId, eventId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    qCWarning(logArea()).noquote() << QStringLiteral("Error deleting a Google Calendar event left behind: ") +
                                          errorText(failure);
    co_return false;
}

QCoro::Task<void> GoogleMirror::followReminders(QList<AppointmentModel> moved, QStringList deleted)
{
    if (!m_reminders)
        co_return;
    // A reminder lives only in this process and only where the user asked for one: rows without one
    // waiting get none from the mirror, and one waiting keeps the lead time the user chose.
    try {
        for (const AppointmentModel &row : std::as_const(moved))
            co_await followAppointmentReminder(*m_reminders, row);
        for (const QString &id : std::as_const(deleted)) {
            if (m_reminders->pendingReminderCount(id) > 0)
                co_await m_reminders->cancelNotification(id);
        }
    } catch (...) {
        // The rows are mirrored; a reminder that did not follow is not worth failing the pass for.
        qCWarning(logArea()).noquote()
            << QStringLiteral("Error moving the reminders of mirrored appointments: ") +
                   errorText(std::current_exception());
    }
}

const Provider<std::shared_ptr<GoogleMirror>> googleMirrorProvider{[](Ref &ref) {
    std::shared_ptr<GoogleCalendarService> google = ref.watch(googleCalendarServiceProvider);
    std::shared_ptr<AppointmentRepository> appointments = ref.watch(appointmentRepo);
    std::shared_ptr<NotificationService> reminders = ref.watch(notificationServiceProvider);
    return std::shared_ptr<GoogleMirror>(
        new GoogleMirror(*google, *appointments, reminders.get()),
        [google, appointments, reminders](GoogleMirror *gone) { delete gone; });
}};

QCoro::Task<std::optional<GoogleMirrorCounts>> startGoogleMirror(ProviderContainer &providers, QString userId)
{
    const std::shared_ptr<GoogleMirror> mirror = providers.read(googleMirrorProvider);
    // Made before the first wait, so the container is not touched after it. The profile is read each
    // time: switching the link off in the settings stops the passes.
    QCoro::Task<std::optional<UserProfileModel>> readingProfile = findUserProfile(providers, userId);
    std::optional<UserProfileModel> profile = co_await readingProfile;
    // Named first: g++ 12 ends the awaited task too early in a co_return of a co_await.
    const std::optional<GoogleMirrorCounts> counts = co_await mirror->start(std::move(profile), userId);
    co_return counts;
}

} // namespace hl
