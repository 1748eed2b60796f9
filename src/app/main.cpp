#include "app/single_instance.h"
#include "app/startup.h"
#include "app/web_view_module.h"
#include "base/log/console.h"
#include "base/log/console_output.h"
#include "base/state/provider_container.h"
#include "ui/light_theme.h"

#include <QApplication>

#include <QCoroTask>

int main(int argc, char **argv)
{
    const hl::ConsoleOutput consoleOutput;
    // Nothing of GL before a page needs it: the web views set up their context sharing when the first
    // one is made (ui/gl_sharing.h), in a window of their own (ui/native_surface_host.h).
    QApplication app(argc, argv);
    // Preferences (QSettings) need both names; without them every read fails as if the file were bad.
    QCoreApplication::setOrganizationName(QStringLiteral("hearthloom"));
    QCoreApplication::setApplicationName(QStringLiteral("hearthloom"));
    const QStringList arguments = app.arguments().mid(1);

    // A conversation window is a process of its own by design, beside the main window.
    const bool conversationWindow = hl::Startup::isConversationWindow(arguments);
    hl::SingleInstance instance;
    if (!conversationWindow) {
        switch (instance.claim(arguments)) {
        case hl::SingleInstance::Outcome::Running:
            break;
        case hl::SingleInstance::Outcome::HandedOver:
            return 0;
        case hl::SingleInstance::Outcome::Unreachable:
            hl::printWarning(QStringLiteral("Hearthloom is already running but did not answer."));
            return 1;
        }
    }

    hl::applyLightTheme(app);
    // The app's providers, handed down to every window and page; they outlive start-up's windows.
    hl::ProviderContainer providers;
    hl::useWebViewModule(providers);
    const auto sessionAccess = conversationWindow ? hl::SessionAccess::ReadOnly : hl::SessionAccess::Owner;
    hl::Startup startup(hl::StartupServices::forProcess(providers, sessionAccess), providers);
    QObject::connect(&instance, &hl::SingleInstance::argumentsReceived, &startup,
                     &hl::Startup::takeLaterStart);
    if (const std::optional<int> exitCode = QCoro::waitFor(startup.run(arguments)))
        return *exitCode;
    // A session's end stores what the editors hold before the process goes.
    startup.endSessionOnSignals();
    QObject::connect(&startup, &hl::Startup::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
