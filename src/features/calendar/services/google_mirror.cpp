#include "features/calendar/services/google_mirror.h"

#include "base/async/async_lock.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/services/appointment_reminder.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/shell/services/notification_service.h"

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

QCoro::Task<std::optional<GoogleMirrorCounts>> GoogleMirror::start(UserRepository &users, QString userId)
{
    const std::optional<QJsonObject> profile = co_await users.findProfile(userId);
    if (!profile)
        co_return std::nullopt;
    const bool enabled = profile->value(QStringLiteral("has_google_calendar_enabled")).toBool();
    const QString token = profile->value(QStringLiteral("google_calendar_refresh_token")).toString();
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

    // Of two rows with one event id the later wins, as the list is read in order.
    QHash<QString, AppointmentModel> byEvent;
    for (const AppointmentModel &row : rows)
        byEvent.insert(*row.googleEventId, row);

    GoogleMirrorCounts counts;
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
    QStringList gone;
    for (const AppointmentModel &row : rows) {
        if (row.importedFromGoogle && row.id && !listedIds.contains(*row.googleEventId) &&
            row.endTime > from && row.startTime < to)
            gone.append(*row.id);
    }
    QStringList deleted;
    if (!gone.isEmpty())
        deleted = co_await m_appointments.deleteCreatorsAppointments(userId, gone);
    counts.deleted = int(deleted.size());
    co_await followReminders(std::move(moved), std::move(deleted));
    printLine(QStringLiteral("Google Calendar mirrored: %1 added, %2 changed, %3 removed")
                  .arg(counts.inserted)
                  .arg(counts.updated)
                  .arg(counts.deleted));
    co_return counts;
}

QCoro::Task<void> GoogleMirror::followReminders(QList<AppointmentModel> moved, QStringList deleted)
{
    if (!m_reminders)
        co_return;
    // A reminder lives only in this process and only where the user asked for one: rows without one
    // waiting get none from the mirror.
    const std::chrono::seconds lead =
        std::chrono::duration_cast<std::chrono::seconds>(NotificationService::defaultPreNotificationTime);
    try {
        for (const AppointmentModel &row : std::as_const(moved)) {
            if (m_reminders->pendingReminderCount(*row.id) > 0)
                co_await rescheduleAppointmentReminder(*m_reminders, row, lead);
        }
        for (const QString &id : std::as_const(deleted)) {
            if (m_reminders->pendingReminderCount(id) > 0)
                co_await m_reminders->cancelNotification(id);
        }
    } catch (...) {
        // The rows are mirrored; a reminder that did not follow is not worth failing the pass for.
        printLine(QStringLiteral("Error moving the reminders of mirrored appointments: ") +
                  errorText(std::current_exception()));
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

QCoro::Task<void> startGoogleMirror(ProviderContainer &providers, QString userId)
{
    const std::shared_ptr<GoogleMirror> mirror = providers.read(googleMirrorProvider);
    const std::shared_ptr<UserRepository> users = providers.read(userRepo);
    co_await mirror->start(*users, userId);
}

} // namespace hl
