#pragma once

#include "app/startup.h"
#include "base/state/provider_container.h"
#include "features/shell/services/auto_updater_service.h"
#include "notify/notification_service.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Runs the start-up road in this process, as main() does, on the process-wide provider container
// (which the pages read too), with its settings file in a folder of its own, a session store chosen
// by the test, toasts written down instead of shown and an updater with no feed (unless the test
// names one) and no first-check delay. The container is thrown away with the harness, so every test
// starts from nothing.
class StartupHarness
{
public:
    StartupHarness();
    ~StartupHarness();

    // The settings file's text; without a call there is no file at all.
    void writeEnv(const QString &text);
    // Settings naming the local backend.
    void writeBackendEnv();
    // Sessions are kept in this file, so a second harness (a second run of the app) finds them.
    void keepSessionsIn(const QString &path);
    // Sessions come from this store instead.
    void useSessionStore(std::function<std::unique_ptr<hl::SecretStore>()> makeStore);
    // The updater looks for releases at this host.
    void useUpdateFeed(const QUrl &host);

    // Runs the road and waits for what it finishes behind the window.
    std::optional<int> run(const QStringList &arguments);
    // Runs the road only: returns as soon as start-up has shown its window.
    std::optional<int> start(const QStringList &arguments);

    hl::Startup &startup() { return *m_startup; }
    hl::ProviderContainer &providers();
    // The main window's location, or empty while it has none.
    QString location() const;

private:
    QTemporaryDir m_folder;
    QString m_sessionFile;
    std::function<std::unique_ptr<hl::SecretStore>()> m_makeStore;
    hl::NotificationService m_notifications;
    std::unique_ptr<hl::AutoUpdaterService> m_updater;
    std::unique_ptr<hl::Startup> m_startup;
};
