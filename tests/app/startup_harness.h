#pragma once

#include "app/startup.h"
#include "base/state/provider_container.h"
#include "features/shell/services/auto_updater_service.h"
#include "features/shell/services/notification_service.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Runs the start-up road in this process, as main() does, on the process-wide provider container
// (which the pages read too), with its settings file in a folder of its own, a session store chosen
// by the test, toasts written down instead of shown and an updater with no feed and no first-check
// delay. The container is thrown away with the harness, so every test starts from nothing.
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

    std::optional<int> run(const QStringList &arguments);

    hl::Startup &startup() { return *m_startup; }
    hl::ProviderContainer &providers();
    // The main window's location, or empty while it has none.
    QString location() const;

private:
    QTemporaryDir m_folder;
    QString m_sessionFile;
    hl::NotificationService m_notifications;
    hl::AutoUpdaterService m_updater;
    std::unique_ptr<hl::Startup> m_startup;
};
