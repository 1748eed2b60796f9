#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace hl {

class AutoUpdaterService;
class NotificationService;
class ProviderContainer;
class SecretStore;

// Whether this process may change the stored session. Only the running main instance does; a
// conversation window beside it reads the session but keeps its own changes to itself, so the store
// is never written by two processes.
enum class SessionAccess { Owner, ReadOnly };

// What start-up sets up, and where it finds its settings. The process uses forProcess(); tests give
// their own file, store and services.
struct StartupServices
{
    QString envFilePath;
    std::function<std::unique_ptr<SecretStore>()> makeSessionStore;
    // Asked for only after the settings are loaded, since the services read them.
    std::function<NotificationService &()> notifications;
    std::function<AutoUpdaterService &()> updater;

    // `.env` beside the executable, the system's secret store (read only, or owned), and the
    // notification service (sending to the desktop) and updater of `providers`.
    static StartupServices forProcess(ProviderContainer &providers, SessionAccess sessionAccess);
};

} // namespace hl
