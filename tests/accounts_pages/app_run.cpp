#include "app_run.h"

#include "app/hearthloom.h"
#include "app/startup.h"
#include "backend/supabase_client.h"
#include "base/secrets/file_secret_store.h"
#include "base/state/provider_container.h"
#include "features/shell/views/account_menu.h"
#include "features/shell/views/main_navigation.h"
#include "features/shell/views/navigation_rail.h"
#include "features/shell/views/sign_out_dialog.h"
#include "notify/notification_service.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

AppRun::AppRun(const QString &secretFile, const QStringList &arguments)
    : m_updater(hl::AutoUpdaterOptions{.firstCheckDelay = std::chrono::milliseconds(0)})
{
    auto &backend = hl::test::LocalBackend::instance();
    QFile env(QDir(m_folder.path()).filePath(QStringLiteral(".env")));
    env.open(QIODevice::WriteOnly);
    env.write(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n")
                  .arg(backend.url().toString(), backend.anonKey())
                  .toUtf8());
    env.close();
    hl::StartupServices services{
        .envFilePath = env.fileName(),
        .makeSessionStore = [secretFile]() -> std::unique_ptr<hl::SecretStore> {
            return std::make_unique<hl::FileSecretStore>(secretFile);
        },
        .notifications = []() -> hl::NotificationService & {
            return *hl::test::providers().read(hl::notificationServiceProvider);
        },
        .updater = [this]() -> hl::AutoUpdaterService & { return m_updater; },
    };
    m_startup = std::make_unique<hl::Startup>(std::move(services), hl::test::providers());
    m_exitCode = hl::test::waitFor(m_startup->run(arguments));
    // What start-up finishes behind the window (session, notifications, updater) is done before the
    // test looks, as it would be a moment later in the running program.
    if (!m_exitCode && !hl::test::waitUntil([this] { return m_startup->isSettled(); }, 20000))
        qWarning("start-up did not settle behind its window");
}

AppRun::~AppRun()
{
    // As the program ends: the tasks of the pages end while everything they use is there, then the
    // windows and the client go, and nothing runs any more before the container goes (a task woken
    // in between would use the client that start-up owned). The next use makes a fresh container.
    hl::test::letSpawnedTasksEnd();
    m_startup.reset();
    hl::test::resetProviders();
}

void AppRun::takeLaterStart(const QStringList &arguments)
{
    m_startup->takeLaterStart(arguments);
}

bool AppRun::signOut()
{
    auto *frame = qobject_cast<hl::MainNavigation *>(this->frame());
    if (!frame || !hl::test::waitUntil([frame] { return frame->rail()->isVisible(); }))
        return false;
    frame->rail()->logo()->click();
    auto *menu = frame->findChild<hl::AccountMenu *>();
    if (!menu)
        return false;
    menu->signOutAction()->trigger();
    menu->close();
    auto *confirm = frame->findChild<hl::SignOutDialog *>();
    if (!confirm)
        return false;
    confirm->yesButton()->click();
    return true;
}

hl::Hearthloom *AppRun::window() const
{
    return m_startup->mainWindow();
}

hl::backend::SupabaseClient &AppRun::client() const
{
    return *m_startup->client();
}

QString AppRun::location() const
{
    return window()->routerView()->router()->location();
}

QWidget *AppRun::page() const
{
    return window()->routerView()->currentPage();
}

QWidget *AppRun::frame() const
{
    return window()->routerView()->currentFrame();
}
