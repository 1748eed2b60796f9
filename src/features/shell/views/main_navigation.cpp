/*
 * Frames the signed-in pages and follows the sign-in state: build() runs at construction and on
 * each change of authStateProvider, and shows either the rail with the page area or the loading
 * indicator. The rail's signals lead to a page change or to the account menu. Signing out goes
 * from that menu through a confirmation dialog to the signOut() coroutine, which may outlive this
 * widget.
 */
#include "features/shell/views/main_navigation.h"

#include "backend/auth/user.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/views/presence.h"
#include "features/messages/view_models/new_message_indicator.h"
#include "features/shell/view_models/mention_alerts.h"
#include "features/shell/views/account_menu.h"
#include "features/shell/views/navigation_rail.h"
#include "features/shell/views/sign_out_dialog.h"
#include "router/navigator_provider.h"
#include "ui/custom_loading_indicator.h"
#include "ui/spawn_shown.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <exception>
#include <optional>

namespace hl {

namespace {

// Loading and failed states count as no user: build() then shows the indicator, and signOut()
// skips the presence update.
std::optional<backend::User> signedInUser(ProviderContainer &providers)
{
    const AsyncValue<std::optional<backend::User>> auth = providers.read(authStateProvider);
    if (auth.isLoading() || auth.hasError() || !auth.hasValue())
        return std::nullopt;
    return auth.value();
}

void go(ProviderContainer &providers, const QString &location)
{
    providers.read(navigatorProvider)->go(location);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

MainNavigation::MainNavigation(ProviderContainer &providers, QWidget *parent)
    : ShellFrame(parent)
    , m_providers(providers)
    , m_rail(new NavigationRail(this))
    , m_loading(new CustomLoadingIndicator(this))
{
    setObjectName(QStringLiteral("MainNavigation"));
    frameLayout()->insertWidget(0, m_rail);
    // Inserting at 0 again puts the indicator before the rail. Its stretch of 1 lets it fill the
    // frame while the rail and the page area are hidden.
    frameLayout()->insertWidget(0, m_loading, 1);
    connect(m_rail, &NavigationRail::logoTapped, this, &MainNavigation::openAccountMenu);
    connect(m_rail, &NavigationRail::locationChosen, this,
            [this](const QString &location) { go(m_providers, location); });

    m_authWatch = m_providers.watch(authStateProvider, [this] { build(); });
    build();
}

MainNavigation::~MainNavigation() = default;

// May run repeatedly for the same user: the flag keeps the alerts from being made twice, and the
// new-message watch is replaced only when the id changes.
void MainNavigation::build()
{
    const std::optional<backend::User> user = signedInUser(m_providers);
    if (user && !m_mentionSubscriptionMade) {
        m_mentionSubscriptionMade = true;
        m_mentionAlerts = std::make_unique<MentionAlerts>(m_providers, user->id());
    }
    // An empty id stands for no user, so losing the user also counts as a change and drops the
    // watch below.
    const QString userId = user ? user->id() : QString();
    if (userId != m_newMessageUserId) {
        m_newMessageUserId = userId;
        m_newMessageWatch.reset();
        if (user)
            m_newMessageWatch = m_providers.watch(hasNewMessageStreamProvider(userId), [] {});
    }

    m_loading->setVisible(!user);
    m_rail->setVisible(user.has_value());
    // Without a user the indicator stands alone: the frame's page area goes too.
    if (QWidget *pageArea = findChild<QWidget *>(QStringLiteral("shellPageArea"), Qt::FindDirectChildrenOnly))
        pageArea->setVisible(user.has_value());
}

void MainNavigation::openAccountMenu()
{
    auto *menu = new AccountMenu(this);
    connect(menu->settingsAction(), &QAction::triggered, this,
            [this] { go(m_providers, QStringLiteral("/settings")); });
    connect(menu->signOutAction(), &QAction::triggered, this, &MainNavigation::confirmSignOut);
    // The menu's top left corner goes to the logo's top right one: (50, 0) for a logo 50 px wide,
    // turned into the screen coordinates popup() expects.
    menu->popup(m_rail->logo()->mapToGlobal(QPoint(m_rail->logo()->width(), 0)));
}

void MainNavigation::confirmSignOut()
{
    auto *dialog = new SignOutDialog(this);
    // Since open() returns at once, the sign-out hangs on the accepted signal. Cancelling emits
    // rejected, which nothing here listens to.
    connect(dialog, &QDialog::accepted, this,
            [this] { spawn(this, signOut(), QStringLiteral("Error during sign out: ")); });
    dialog->open();
}

QCoro::Task<void> MainNavigation::signOut()
{
    // This widget may be destroyed during a co_await. After one, members may be reached only
    // through self, once it has been tested; the container is therefore held in a local reference.
    const QPointer<MainNavigation> self(this);
    ProviderContainer &providers = m_providers;
    bool offlineDone = true;
    if (const std::optional<backend::User> user = signedInUser(providers)) {
        // Presence is set while the user is still signed in. A failure is printed and noted but
        // does not stop the sign-out.
        try {
            co_await setPresence(providers, user->id(), false);
        } catch (...) {
            printWarning(QStringLiteral("Error setting user offline: ") +
                         errorText(std::current_exception()));
            offlineDone = false;
        }
    }
    printLine(QStringLiteral("Proceeding to sign out, offline status update success: ") +
              boolText(offlineDone));
    // The rail lent the container: once the rail is gone (the window closed), so may be the container.
    if (!self)
        co_return;
    try {
        co_await signOutUser(providers);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Error during sign out: ") + error);
        if (self)
            self->showLogoutError(error);
        // Ends here so that a failed sign-out neither reports success nor moves to the login page.
        co_return;
    }
    printLine(QStringLiteral("Sign out completed successfully"));
    if (self) {
        printLine(QStringLiteral("Navigating to login screen"));
        go(providers, QStringLiteral("/login"));
    }
}

void MainNavigation::showLogoutError(const QString &error)
{
    auto *dialog =
        new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Logout Error"),
                        QStringLiteral("Could not log out: ") + error, QMessageBox::NoButton, this);
    dialog->setObjectName(QStringLiteral("logoutErrorDialog"));
    // The box outlives this call because open() does not block, so it lives on the heap and frees
    // itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    dialog->open();
}

} // namespace hl

#include "moc_main_navigation.cpp"
