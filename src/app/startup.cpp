/*
 * Brings up the process: run() loads the settings, creates the backend client, takes a deep link
 * and opens either the main or a conversation window. Restoring the session and setting up
 * notifications and updates go on as separate coroutines, and settled() is emitted when both are
 * done. Auth events and links reach the pages through urlStateProvider. endSession() saves the
 * editors' contents before it asks for the quit.
 */
#include "app/startup.h"

#include "app/conversation_app.h"
#include "app/hearthloom.h"
#include "app/update_prompt.h"
#include "app/window_controller.h"
#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/async/exit_saves.h"
#include "base/async/shutdown_signals.h"
#include "base/async/spawn.h"
#include "base/config/env_file.h"
#include "base/config/env_file_error.h"
#include "base/config/environment.h"
#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/secrets/secret_store.h"
#include "base/state/provider_container.h"
#include "features/shell/services/auto_updater_service.h"
#include "features/shell/views/update_available_dialog.h"
#include "notify/notification_service.h"
#include "router/url_state_provider.h"
#include "ui/first_frame.h"
#include "ui/message_bar.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>

#include <QCoroSignal>

namespace hl {

using backend::AuthChangeEvent;
using backend::AuthClient;
using backend::AuthState;
using backend::SupabaseClient;

namespace {

const QString deepLinkPrefix = QStringLiteral("--url=");
const QString appScheme = QStringLiteral("app://com.orvendel");
const QString multiWindow = QStringLiteral("multi_window");

// The program name is already cut off, so index 0 is "multi_window", 1 the id and 2 the JSON. With
// "multi_window", "3", "{}" the id is 3; "3a" throws.
qint64 windowIdArgument(const QStringList &arguments)
{
    if (arguments.size() < 2)
        throw AppException(QStringLiteral("The window id (argument 2) is missing."));
    bool isInteger = false;
    const qint64 id = arguments.at(1).toLongLong(&isInteger);
    if (!isInteger)
        throw AppException(QStringLiteral("The window id is not an integer: ") + arguments.at(1));
    return id;
}

QJsonObject launchArguments(const QStringList &arguments)
{
    if (arguments.size() < 3)
        throw AppException(QStringLiteral("The launch arguments (argument 3) are missing."));
    const QString json = arguments.at(2);
    // An empty text is accepted as no arguments, so the conversation page uses its fallbacks.
    if (json.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppException(QStringLiteral("The launch arguments are not JSON: ") + error.errorString());
    if (!document.isObject())
        throw AppException(QStringLiteral("The launch arguments are not a JSON object."));
    return document.object();
}

} // namespace

const QString Startup::resetPasswordLink = QStringLiteral("app://com.orvendel/reset-password");
const QString Startup::conversationNotOpenedText = QStringLiteral("대화 창을 열지 못했습니다.");

Startup::Startup(StartupServices services, ProviderContainer &providers, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_providers(providers)
{
}

Startup::~Startup()
{
    // Windows first: their pages may still use the client.
    m_mainWindow.reset();
    // m_client is not reset here: members are destroyed after this body, so the client outlives
    // the windows.
    m_secondaryWindow.reset();
    m_updatePrompt.reset();
}

// Null in a main-window process, and also when the secondary window opened but its content could
// not be made.
ConversationApp *Startup::conversationApp() const
{
    return m_secondaryWindow ? m_secondaryWindow->window()->findChild<ConversationApp *>() : nullptr;
}

bool Startup::isConversationWindow(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == multiWindow;
}

// Returns an exit code when the process should end at once, or nothing when a window is open and
// the event loop should run.
QCoro::Task<std::optional<int>> Startup::run(QStringList arguments)
{
    EnvMap settings;
    try {
        settings = loadEnvFile(m_services.envFilePath);
    } catch (const EnvFileError &error) {
        printWarning(QStringLiteral("Could not load .env: ") + error.message());
        co_return 1;
    }
    // Both values are taken out before the map is moved into setEnvironment().
    const std::optional<QString> url = settings.value(QStringLiteral("SUPABASE_URL"));
    const std::optional<QString> anonKey = settings.value(QStringLiteral("SUPABASE_ANON_KEY"));
    setEnvironment(std::move(settings));
    if (!url || !anonKey) {
        printWarning(QStringLiteral("Supabase URL or Anon Key is not set."));
        co_return 1;
    }

    m_client = std::make_unique<SupabaseClient>(QUrl(*url), *anonKey, m_services.makeSessionStore());
    useBackendClient(m_providers, *m_client);
    // Connected before the restore starts, so events raised by the restore are heard.
    listenToAuthEvents();
    // Brings back the session of an earlier run, so a signed-in user stays signed in. Not awaited: a
    // session kept in a file is back before the window paints, and a keyring that is slow to answer,
    // or a session that must be refreshed first, does not hold the window back. A session found
    // invalid then signs the user out like any later auth event.
    spawn(restoreSession(), QStringLiteral("The stored session could not be restored: "));
    // Set before a window opens, so the first router is already built with the link pending.
    takeDeepLink(arguments);

    QWidget *window = nullptr;
    if (isConversationWindow(arguments)) {
        // With no window at all there is nothing left for the process to do.
        if (!openSecondaryWindow(arguments))
            co_return 1;
        window = m_secondaryWindow->window();
    } else {
        openMainWindow();
        window = m_mainWindow.get();
    }
    spawn(setUpServices(window), QStringLiteral("Start-up services failed: "));
    co_return std::nullopt;
}

QCoro::Task<void> Startup::restoreSession()
{
    // The object may be destroyed during a wait, so members are touched only after this guard is
    // checked.
    const QPointer<Startup> self(this);
    co_await m_client->auth().initialize();
    if (!self)
        co_return;
    m_sessionRestored = true;
    settleWhenDone();
}

QCoro::Task<void> Startup::setUpServices(QWidget *window)
{
    const QPointer<Startup> self(this);
    // After the first frame: none of this is needed to show the window, and a bus or a feed that is
    // slow to answer must not hold it back.
    auto *firstFrame = new FirstFrame(window);
    // If the frame has been shown already, waiting for the signal could last forever.
    if (!firstFrame->isShown())
        co_await qCoro(firstFrame, &FirstFrame::shown);
    if (!self)
        co_return;

    co_await m_services.notifications().initialize(
        [](const QString &message) { printWarning(QStringLiteral("Notification Error: ") + message); });
    if (!self)
        co_return;

    AutoUpdaterService &updater = m_services.updater();
    // Made before initialize(), so the prompt already exists when the updater starts.
    m_updatePrompt = std::make_unique<UpdatePrompt>(updater);
    co_await updater.initialize();
    if (!self)
        co_return;
    m_servicesSetUp = true;
    settleWhenDone();
}

// Called at the end of both coroutines, which may finish in either order; m_settled keeps the
// signal to one emission. If one of them throws, its flag stays false and settled() is not
// emitted.
void Startup::settleWhenDone()
{
    if (m_sessionRestored && m_servicesSetUp && !m_settled) {
        m_settled = true;
        Q_EMIT settled();
    }
}

QCoro::Task<void> Startup::endSession()
{
    // std::exchange returns the earlier value, so only the first request saves. A second one,
    // arriving while the saves still run, quits at once without waiting for them.
    if (std::exchange(m_endingSession, true)) {
        if (m_mainWindow)
            m_mainWindow->allowClosing();
        Q_EMIT quitRequested();
        co_return;
    }
    const QPointer<Startup> self(this);
    printLine(QStringLiteral("Saving before the session ends"));
    const std::shared_ptr<ExitSaves> saves = m_providers.read(exitSavesProvider);
    const bool saved = co_await saves->saveAll(ExitSaves::quitLimit);
    if (!saved)
        printWarning(QStringLiteral("Some typing could not be saved before the session ended"));
    if (!self)
        co_return;
    // Quitting closes the windows; the main window would otherwise save again and ask.
    if (m_mainWindow)
        m_mainWindow->allowClosing();
    Q_EMIT quitRequested();
}

void Startup::endSessionOnSignals()
{
    m_shutdownSignals = std::make_unique<ShutdownSignals>();
    // Each signal starts endSession() anew, which is how a repeated signal gets to the immediate
    // quit.
    connect(m_shutdownSignals.get(), &ShutdownSignals::requested, this,
            [this] { spawn(endSession(), QStringLiteral("Error ending the session: ")); });
}

void Startup::takeLaterStart(const QStringList &arguments)
{
    // The link goes in first, so the router has been told of it by the time the window comes
    // forward.
    takeDeepLink(arguments);
    if (m_mainWindow)
        m_mainWindow->bringForward();
}

void Startup::listenToAuthEvents()
{
    AuthClient &auth = m_client->auth();
    // Like every listener, this one hears the latest state first.
    if (const std::optional<AuthState> latest = auth.latestState())
        handleAuthEvent(*latest);
    connect(&auth, &AuthClient::authStateChanged, this, &Startup::handleAuthEvent);
}

// Events other than a password recovery are only logged. A recovery sets the reset link as
// pending; routerProvider watches that state, so a new router is made and its redirect leads to
// "/reset-password".
void Startup::handleAuthEvent(const AuthState &state)
{
    printLine(QStringLiteral("Auth State Event: ") + backend::authChangeEventName(state.event));
    if (state.event != AuthChangeEvent::PasswordRecovery)
        return;
    m_providers.notifier(urlStateProvider)->set(resetPasswordLink);
    printLine(QStringLiteral("Updated URL state with: ") + resetPasswordLink);
}

void Startup::takeDeepLink(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!argument.startsWith(deepLinkPrefix))
            continue;
        // Only the first such argument counts, whatever it holds.
        const QString link = argument.mid(deepLinkPrefix.size());
        // A link with another beginning is dropped without a message, and a later --url= argument
        // is not tried in its place.
        if (link.startsWith(appScheme)) {
            m_providers.notifier(urlStateProvider)->set(link);
            printLine(QStringLiteral("Set URL state (Windows): ") + link);
        }
        return;
    }
}

bool Startup::openSecondaryWindow(const QStringList &arguments)
{
    try {
        // If the id is bad, the exception comes before the assignment, so m_secondaryWindow stays
        // null and run() ends with 1.
        m_secondaryWindow = std::make_unique<WindowController>(windowIdArgument(arguments));
        m_secondaryWindow->setFrame(ConversationApp::frameOnScreen());
        // Shown before the JSON is parsed, so that a parse error has a visible window to appear
        // in.
        m_secondaryWindow->show();
        const QJsonObject launch = launchArguments(arguments);
        m_secondaryWindow->window()->setWindowTitle(QString::fromLatin1(ConversationApp::title));
        m_secondaryWindow->setContent(new ConversationApp(*m_secondaryWindow, launch, m_providers));
    } catch (const AppException &error) {
        printWarning(QStringLiteral("Error initializing window: ") + error.message());
        // Without its id there is no window to say it in; with one, the window says it.
        if (m_secondaryWindow)
            showNotice(m_secondaryWindow->window(), Notice::failure(conversationNotOpenedText));
    }
    // Also true after a failure that left a window open: start-up then goes on and the notice
    // stays readable.
    return m_secondaryWindow != nullptr;
}

void Startup::openMainWindow()
{
    // The constructor already sets the first router, so present() shows a window that has its
    // page.
    m_mainWindow = std::make_unique<Hearthloom>(m_providers);
    m_mainWindow->present();
}

} // namespace hl

#include "moc_startup.cpp"
