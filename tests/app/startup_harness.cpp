#include "startup_harness.h"

#include "app/hearthloom.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/memory_secret_store.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_providers.h"

#include <QDir>
#include <QFile>
#include <QTest>

using hl::test::LocalBackend;

StartupHarness::StartupHarness()
    : m_notifications(std::make_shared<hl::test::RecordingDesktopNotifier>())
    , m_updater(std::make_unique<hl::AutoUpdaterService>(
          hl::AutoUpdaterOptions{.firstCheckDelay = std::chrono::milliseconds(0)}))
{
}

StartupHarness::~StartupHarness()
{
    // As the program ends: the tasks of the pages end while everything they use is there, then the
    // windows and the client go, and nothing runs any more before the container goes (a task woken
    // in between would use the client that start-up owned). The next use makes a fresh container.
    hl::test::letSpawnedTasksEnd();
    m_startup.reset();
    hl::test::resetProviders();
}

void StartupHarness::writeEnv(const QString &text)
{
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral(".env")));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

void StartupHarness::writeBackendEnv()
{
    auto &backend = LocalBackend::instance();
    writeEnv(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n")
                 .arg(backend.url().toString(), backend.anonKey()));
}

void StartupHarness::keepSessionsIn(const QString &path)
{
    m_sessionFile = path;
}

void StartupHarness::useSessionStore(std::function<std::unique_ptr<hl::SecretStore>()> makeStore)
{
    m_makeStore = std::move(makeStore);
}

void StartupHarness::useUpdateFeed(const QUrl &host)
{
    m_updater = std::make_unique<hl::AutoUpdaterService>(
        hl::AutoUpdaterOptions{.feedHost = host, .firstCheckDelay = std::chrono::milliseconds(0)});
}

std::optional<int> StartupHarness::run(const QStringList &arguments)
{
    const std::optional<int> exitCode = start(arguments);
    // What start-up leaves to finish behind the window (session, notifications, updater) is done
    // before the test looks, as it would be a moment later in the running program.
    if (!exitCode && !hl::test::waitUntil([this] { return m_startup->isSettled(); }, 20000))
        qWarning("start-up did not settle behind its window");
    return exitCode;
}

std::optional<int> StartupHarness::start(const QStringList &arguments)
{
    const QString sessionFile = m_sessionFile;
    const auto makeStore = m_makeStore;
    hl::StartupServices services{
        .envFilePath = QDir(m_folder.path()).filePath(QStringLiteral(".env")),
        .makeSessionStore = [sessionFile, makeStore]() -> std::unique_ptr<hl::SecretStore> {
            if (makeStore)
                return makeStore();
            if (sessionFile.isEmpty())
                return std::make_unique<hl::MemorySecretStore>();
            return std::make_unique<hl::FileSecretStore>(sessionFile);
        },
        .notifications = [this]() -> hl::NotificationService & { return m_notifications; },
        .updater = [this]() -> hl::AutoUpdaterService & { return *m_updater; },
    };
    m_startup = std::make_unique<hl::Startup>(std::move(services), hl::test::providers());
    return hl::test::waitFor(m_startup->run(arguments));
}

hl::ProviderContainer &StartupHarness::providers()
{
    return hl::test::providers();
}

QString StartupHarness::location() const
{
    hl::Hearthloom *window = m_startup ? m_startup->mainWindow() : nullptr;
    if (!window || !window->routerView())
        return {};
    return window->routerView()->router()->location();
}
