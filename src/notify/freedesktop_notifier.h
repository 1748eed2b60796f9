#pragma once

#include "notify/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>

namespace hl {

// Toasts through the desktop's notification service (org.freedesktop.Notifications on the session
// bus). Calls never block: a slow or missing service must not freeze the window. When no service
// answers, the toast goes to the fallback (the tray), if there is one. The service knows toasts by
// its own ids, so the id given for each tag is remembered to replace or close that toast later.
class FreedesktopNotifier : public QObject, public DesktopNotifier
{
    Q_OBJECT
public:
    static constexpr auto applicationName = "Hearthloom";

    explicit FreedesktopNotifier(std::unique_ptr<DesktopNotifier> fallback = nullptr,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);
    ~FreedesktopNotifier() override;

protected:
    QCoro::Task<void> showToast(DesktopNotification notification) override;
    QCoro::Task<void> removeToast(QString tag, QString group) override;

private:
    QCoro::Task<QDBusMessage> call(QString method, QVariantList arguments);
    // Whether the service renders markup in bodies; then text must be escaped to show as typed.
    QCoro::Task<std::optional<bool>> bodyMarkupSupported();
    QCoro::Task<void> showWithFallback(DesktopNotification notification, QString problem);

    QDBusConnection m_bus;
    std::unique_ptr<DesktopNotifier> m_fallback;
    QHash<std::pair<QString, QString>, uint> m_shownIds; // (group, tag) -> the service's id
    std::optional<bool> m_bodyMarkup;
};

} // namespace hl
