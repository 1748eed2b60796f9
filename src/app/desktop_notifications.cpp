/*
 * Registers a factory for the notification service: a NotificationService over a
 * FreedesktopNotifier, which is handed a TrayNotifier as its fallback. Each layer is given to the
 * next one.
 */
#include "app/desktop_notifications.h"

#include "app/tray_notifier.h"
#include "base/state/provider_container.h"
#include "notify/freedesktop_notifier.h"
#include "notify/notification_service.h"

#include <memory>

namespace hl {

void useDesktopNotifications(ProviderContainer &providers)
{
    providers.overrideWith(notificationServiceProvider, [](Ref &) {
        return std::make_shared<NotificationService>(
            std::make_shared<FreedesktopNotifier>(std::make_unique<TrayNotifier>()));
    });
}

} // namespace hl
