#pragma once

#include "app/startup_services.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace hl::backend {
class SupabaseClient;
struct AuthState;
} // namespace hl::backend

namespace hl {

class ConversationApp;
class Hearthloom;
class ShutdownSignals;
class ProviderContainer;
class UpdatePrompt;
class WindowController;

// The process's start-up road: settings, the one backend client, notifications, the updater, the
// auth-event listener and the deep link, then either the main window or, for "multi_window", the
// secondary conversation window. Owns what it creates; keep it alive while the application runs.
class Startup : public QObject
{
    Q_OBJECT
public:
    static const QString resetPasswordLink;
    // The conversation window's bar when its launch arguments could not be read.
    static const QString conversationNotOpenedText;

    Startup(StartupServices services, ProviderContainer &providers, QObject *parent = nullptr);
    ~Startup() override;

    // Whether the arguments ask for the secondary conversation window rather than the main window.
    static bool isConversationWindow(const QStringList &arguments);

    // Runs the road with the command-line arguments (the program name excluded). Gives the exit code
    // when the process should end now; none when a window is up and the application should run. The
    // window does not wait for the network: the stored session, notifications and the updater's first
    // check are set up behind it, and settled() tells when that is done.
    QCoro::Task<std::optional<int>> run(QStringList arguments);

    // The arguments of a later start of the program, handed over to this one: its deep link is taken
    // as at start-up, and the main window comes forward.
    void takeLaterStart(const QStringList &arguments);

    bool isSettled() const { return m_settled; }

    // The session ends (the system asks the process to terminate): the editors store what they hold,
    // for a bounded time and without asking anyone, then quitRequested(). A second request while
    // they save quits at once.
    QCoro::Task<void> endSession();
    // From now on SIGTERM and SIGINT end the session as above.
    void endSessionOnSignals();

    backend::SupabaseClient *client() const { return m_client.get(); }
    Hearthloom *mainWindow() const { return m_mainWindow.get(); }
    WindowController *secondaryWindow() const { return m_secondaryWindow.get(); }
    ConversationApp *conversationApp() const;

Q_SIGNALS:
    void settled();
    // The application is to quit now.
    void quitRequested();

private:
    QCoro::Task<void> restoreSession();
    QCoro::Task<void> setUpServices(QWidget *window);
    void settleWhenDone();
    void listenToAuthEvents();
    void handleAuthEvent(const backend::AuthState &state);
    void takeDeepLink(const QStringList &arguments);
    // True when a window was shown, even if it stayed empty.
    bool openSecondaryWindow(const QStringList &arguments);
    void openMainWindow();

    StartupServices m_services;
    ProviderContainer &m_providers;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::unique_ptr<UpdatePrompt> m_updatePrompt;
    std::unique_ptr<WindowController> m_secondaryWindow;
    std::unique_ptr<Hearthloom> m_mainWindow;
    std::unique_ptr<ShutdownSignals> m_shutdownSignals;
    bool m_endingSession = false;
    bool m_sessionRestored = false;
    bool m_servicesSetUp = false;
    bool m_settled = false;
};

} // namespace hl
