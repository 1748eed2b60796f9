/*
 * Prepares what start-up needs in a real process: the provider container is set up at once, while
 * the session store and both services are handed back as functions that run only when called.
 * Those functions hold the container by reference, so it must outlive the returned struct.
 */
#include "app/startup_services.h"

#include "app/desktop_notifications.h"
#include "app/feature_bridges.h"
#include "base/secrets/copy_on_write_secret_store.h"
#include "base/secrets/system_secret_store.h"
#include "base/state/provider_container.h"
#include "features/shell/services/auto_updater_service.h"
#include "notify/notification_service.h"

#include <QCoreApplication>
#include <QDir>

namespace hl {

StartupServices StartupServices::forProcess(ProviderContainer &providers, SessionAccess sessionAccess)
{
    useDesktopNotifications(providers);
    bridgeFeatures(providers);
    return StartupServices{
        .envFilePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".env")),
        .makeSessionStore = [sessionAccess]() -> std::unique_ptr<SecretStore> {
            // A read-only process gets the system store behind a copy-on-write wrapper, so its own
            // changes stay out of the session that the main instance owns.
            if (sessionAccess == SessionAccess::ReadOnly)
                return std::make_unique<CopyOnWriteSecretStore>(
                    createSystemSecretStore(FallbackSecretStore::Leftovers::ReadOnly));
            return createSystemSecretStore();
        },
        .notifications = [&providers]() -> NotificationService & {
            return *providers.read(notificationServiceProvider);
        },
        .updater = [&providers]() -> AutoUpdaterService & {
            return *providers.read(autoUpdaterServiceProvider);
        },
    };
}

} // namespace hl
