#pragma once

#include "base/state/provider.h"
#include "notify/desktop_notifier.h"

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ReminderTimer;

// What a reminder still waiting was asked for.
struct WaitingReminder
{
    QDateTime startTime;
    std::chrono::milliseconds lead;
    QString title;
    QString body;
};

// Desktop reminders: a toast shown a lead time before a start time. Reminders live only in this
// process (one timer each, grouped by tag) and end with it. The user's `notificationsEnabled`
// preference turns them all off; it is checked when scheduling and again when a timer fires.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    using ErrorCallback = std::function<void(const QString &message)>;

    static constexpr std::chrono::seconds defaultPreNotificationTime{1800};
    static constexpr auto notificationGroup = "default_group";

    explicit NotificationService(std::shared_ptr<DesktopNotifier> notifier, QObject *parent = nullptr);
    ~NotificationService() override;

    void setNotifier(std::shared_ptr<DesktopNotifier> notifier);

    // Stores the callback (replacing an earlier one) and loads the preference. May run again.
    QCoro::Task<void> initialize(ErrorCallback onError);

    // Shows the toast `preNotificationTime` before `startTime`, or never when that time has passed.
    QCoro::Task<void> scheduleAppointmentNotification(
        QString body, QString tag, QDateTime startTime, QString title,
        std::chrono::milliseconds preNotificationTime = defaultPreNotificationTime);

    // Drops the pending reminders of the tag and takes back its shown toast. Throws AppException for a
    // blank tag.
    QCoro::Task<void> cancelNotification(QString tag);

    bool enabled() const { return m_enabled; }
    qsizetype pendingReminderCount(const QString &tag) const { return m_pending.count(tag); }
    // When the first of the tag's waiting reminders shows; none when none waits.
    std::optional<QDateTime> nextReminderTime(const QString &tag) const;
    // What the first of the tag's waiting reminders to show was asked for; none when none waits.
    std::optional<WaitingReminder> waitingReminder(const QString &tag) const;

private:
    void handleError(const QString &message);
    void fire(ReminderTimer *timer, const QString &tag, const QString &title, const QString &body);

    std::shared_ptr<DesktopNotifier> m_notifier;
    bool m_enabled = true;
    ErrorCallback m_onError;
    QMultiHash<QString, ReminderTimer *> m_pending; // children of this service
    QHash<const ReminderTimer *, WaitingReminder> m_asked;
};

// The container's one service, sending through the desktop's notification service; the app adds the
// tray fallback (useDesktopNotifications), tests give a notifier of their own.
extern const Provider<std::shared_ptr<NotificationService>> notificationServiceProvider;

} // namespace hl
