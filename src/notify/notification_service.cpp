/*
 * Turns appointments into timers and expired timers into toasts. scheduleAppointmentNotification()
 * starts a ReminderTimer and records it in m_pending by tag and in m_asked by timer; fire() and
 * cancelNotification() take it out of both, so the two must change together. Toasts are shown and
 * removed through showWith() and removeWith(), which hold their own share of the notifier.
 */
#include "notify/notification_service.h"

#include "base/async/spawn.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"
#include "notify/freedesktop_notifier.h"
#include "notify/reminder_timer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>

namespace hl {
namespace {

const QString enabledKey = QStringLiteral("notificationsEnabled");

// Expects a status other than NoError; whatever is not an access error is told as a malformed
// file.
QString settingsProblem(QSettings::Status status)
{
    return status == QSettings::AccessError ? QStringLiteral("the settings file could not be read")
                                            : QStringLiteral("the settings file is malformed");
}

// Keeps the notifier alive for the whole call, even if the service switches to another meanwhile.
QCoro::Task<void> showWith(std::shared_ptr<DesktopNotifier> notifier, DesktopNotification notification)
{
    co_await notifier->show(std::move(notification));
}

QCoro::Task<void> removeWith(std::shared_ptr<DesktopNotifier> notifier, QString tag)
{
    // Must be the group that fire() shows under, since a toast is found by tag and group together.
    co_await notifier->remove(std::move(tag), QString::fromLatin1(NotificationService::notificationGroup));
}

} // namespace

const Provider<std::shared_ptr<NotificationService>> notificationServiceProvider{[](Ref &) {
    // This notifier has no fallback, so showing a toast fails when no service answers, until
    // setNotifier() gives another.
    return std::make_shared<NotificationService>(std::make_shared<FreedesktopNotifier>());
}};

NotificationService::NotificationService(std::shared_ptr<DesktopNotifier> notifier, QObject *parent)
    : QObject(parent), m_notifier(std::move(notifier))
{
}

NotificationService::~NotificationService() = default;

// Reminders already waiting use the new notifier, because fire() reads m_notifier only when a
// timer runs out.
void NotificationService::setNotifier(std::shared_ptr<DesktopNotifier> notifier)
{
    m_notifier = std::move(notifier);
}

QCoro::Task<void> NotificationService::initialize(ErrorCallback onError)
{
    m_onError = std::move(onError);
    QSettings settings;
    const QVariant stored = settings.value(enabledKey);
    // A failed read leaves m_enabled as it was; a missing key means on.
    if (settings.status() != QSettings::NoError)
        handleError(QStringLiteral("설정을 불러오는데 실패했습니다: ") + settingsProblem(settings.status()));
    else
        m_enabled = stored.isValid() ? stored.toBool() : true;
    printLine(QStringLiteral("Desktop notifications initialized."));
    co_return;
}

void NotificationService::handleError(const QString &message)
{
    printWarning(QStringLiteral("NotificationService Error: ") + message);
    if (m_onError)
        m_onError(message);
}

QCoro::Task<void>
NotificationService::scheduleAppointmentNotification(QString body, QString tag, QDateTime startTime,
                                                     QString title,
                                                     std::chrono::milliseconds preNotificationTime)
{
    // A reminder asked for while notifications are off is dropped, not kept for later.
    if (!m_enabled)
        co_return;
    // A start at 15:00 with the default lead of 1800 s fires at 14:30. Asked for at 14:10 the
    // delay is 1,200,000 ms; asked for at 14:40 it is -600,000 ms and no timer is made.
    const QDateTime fireTime = startTime.addMSecs(-preNotificationTime.count());
    printLine(QStringLiteral("Scheduling notification for: ") + toStandardText(startTime));
    printLine(QStringLiteral("Notification will appear at: ") + toStandardText(fireTime));

    const qint64 delay = QDateTime::currentDateTime().msecsTo(fireTime);
    if (delay < 0)
        co_return;
    auto *timer = new ReminderTimer(std::chrono::milliseconds(delay), this);
    // Adds to the tag's reminders rather than replacing them, so one tag can have several waiting.
    m_pending.insert(tag, timer);
    m_asked.insert(timer, {startTime, preNotificationTime, title, body});
    connect(timer, &ReminderTimer::fired, this,
            [this, timer, tag, title, body] { fire(timer, tag, title, body); });
}

void NotificationService::fire(ReminderTimer *timer, const QString &tag, const QString &title,
                               const QString &body)
{
    // Removes just this timer; others under the same tag go on waiting.
    m_pending.remove(tag, timer);
    m_asked.remove(timer);
    // Deletion is deferred because this runs inside the timer's own signal, and the text
    // references point to copies held by that connection.
    timer->deleteLater();
    if (!m_enabled)
        return;
    // Nobody waits for a reminder: a failure to show it can only be told on the console.
    spawn(showWith(m_notifier, {title, body, tag, QString::fromLatin1(notificationGroup), QString()}),
          QStringLiteral("NotificationService Error: "));
}

std::optional<QDateTime> NotificationService::nextReminderTime(const QString &tag) const
{
    std::optional<std::chrono::milliseconds> soonest;
    for (const ReminderTimer *timer : m_pending.values(tag)) {
        if (!soonest || timer->remainingTime() < *soonest)
            soonest = timer->remainingTime();
    }
    // With 90,000 ms left at 10:00:00 the answer is 10:01:30.
    if (!soonest)
        return std::nullopt;
    return QDateTime::currentDateTime().addMSecs(soonest->count());
}

std::optional<WaitingReminder> NotificationService::waitingReminder(const QString &tag) const
{
    // The hash keeps no order by time, so all the tag's timers are compared.
    const ReminderTimer *first = nullptr;
    for (const ReminderTimer *timer : m_pending.values(tag)) {
        if (!first || timer->remainingTime() < first->remainingTime())
            first = timer;
    }
    if (!first)
        return std::nullopt;
    return m_asked.value(first);
}

QCoro::Task<void> NotificationService::cancelNotification(QString tag)
{
    for (ReminderTimer *timer : m_pending.values(tag)) {
        // Stopped at once, because deleteLater() acts only later in the event loop and the timer
        // could still fire before that.
        timer->stop();
        timer->deleteLater();
        m_asked.remove(timer);
    }
    // Done before the notifier is asked, so the reminders are gone even if removing the toast
    // throws.
    m_pending.remove(tag);
    co_await removeWith(m_notifier, std::move(tag));
}

} // namespace hl

#include "moc_notification_service.cpp"
