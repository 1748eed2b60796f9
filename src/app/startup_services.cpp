#include "app/startup_services.h"

#include "base/secrets/system_secret_store.h"
#include "features/shell/services/auto_updater_service.h"
#include "features/shell/services/notification_service.h"
#include "features/shell/views/desktop_notifications.h"

#include <QCoreApplication>
#include <QDir>

namespace hl {

StartupServices StartupServices::forProcess()
{
    return StartupServices{
        .envFilePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".env")),
        .makeSessionStore = createSystemSecretStore,
        .notifications = []() -> NotificationService & {
            useDesktopNotifications();
            return NotificationService::instance();
        },
        .updater = []() -> AutoUpdaterService & { return AutoUpdaterService::instance(); },
    };
}

} // namespace hl
