/*
 * These tests run the navigation frame against a local backend, from the loading state through the
 * rail's entries to the account menu and signing out. The usual path is to create an account, sign
 * in through an AppSession, build the frame and put it in a PageHost, then wait for the rail
 * before touching it. Session, frame and router meet in the shared test provider container, so a
 * click is judged by the router's location, the backend's rows and requests, or the console. The
 * backend is reset before each test, which lets them use the same account.
 */
#include "app/router_provider.h"
#include "base/state/provider_container.h"
#include "features/shell/views/account_menu.h"
#include "features/shell/views/main_navigation.h"
#include "features/shell/views/navigation_rail.h"
#include "features/shell/views/sign_out_dialog.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/sent_requests.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/custom_loading_indicator.h"
#include "ui/light_theme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using hl::MainNavigation;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// Creating the account and signing in must use the same address, so both take it from here.
const QString email = QStringLiteral("minji@example.com");

QString location()
{
    return hl::test::providers().read(hl::routerProvider)->location();
}

// The frame comes back without a parent, and each caller passes it on to a PageHost. The label
// gives it a page whose visibility and picture can be checked.
MainNavigation *newFrame()
{
    auto *frame = new MainNavigation(hl::test::providers());
    auto *page = new QLabel(QStringLiteral("페이지"));
    page->setAlignment(Qt::AlignCenter);
    frame->setPage(page);
    return frame;
}

// click() runs its handlers before returning, so the menu can be looked up at once. The result is
// null if the click opened none.
hl::AccountMenu *openAccountMenu(MainNavigation &frame)
{
    frame.rail()->logo()->click();
    return frame.findChild<hl::AccountMenu *>();
}

hl::SignOutDialog *askToSignOut(MainNavigation &frame)
{
    hl::AccountMenu *menu = openAccountMenu(frame);
    if (!menu)
        return nullptr;
    menu->signOutAction()->trigger();
    // Triggering the action from code does not close the popup as a user's choice would, so it is
    // closed here before the dialog is used.
    menu->close();
    return frame.findChild<hl::SignOutDialog *>();
}

// The cast makes the database return the words "true" or "false", which the tests compare as text.
QString isOnline(const QString &userId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select is_online::text from public.users where id = $1"), {userId});
}

// Minji's account, signed in, with the navigation frame shown in a window of its own; its rail shows
// once the profile has loaded.
struct SignedInFrame
{
    SignedInFrame()
        : userId(hl::test::createAccount(email, QStringLiteral("minji")))
        , frame((app.signIn(email), newFrame()))
        , host(frame)
    {
    }

    // Do not reorder these members: the constructor needs each one ready before the next, and
    // destruction in reverse takes down the host before the session.
    const QString userId;
    AppSession app;
    MainNavigation *frame;
    PageHost host;
};

} // namespace

class MainNavigationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The theme is set once for the whole application, before any widget is built, so that the
    // screenshots come out in the same style.
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init() { LocalBackend::instance().reset(); }

    // Unlike SignedInFrame, this builds the frame first and signs in later, which is the only way
    // to see the state without a user.
    void showsOnlyTheLoadingIndicatorUntilAUserIsKnown()
    {
        hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        MainNavigation *frame = newFrame();
        PageHost host(frame);
        QVERIFY(frame->loadingIndicator()->isVisible());
        QVERIFY(!frame->rail()->isVisible());
        QVERIFY(!frame->page()->isVisible());

        app.signIn(email);
        QTRY_VERIFY(frame->rail()->isVisible());
        // These checks do not wait: once the rail is visible, the page must be too and the
        // indicator must already be gone.
        QVERIFY(frame->page()->isVisible());
        QVERIFY(!frame->loadingIndicator()->isVisible());
        QCOMPARE(frame->rail()->width(), 70);
        QCOMPARE(frame->rail()->logo()->size(), QSize(50, 50));
    }

    // An empty symbol marks an entry drawn with an icon in place of text, which here is Automation
    // alone.
    void entriesGoToTheirPages_data()
    {
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("target");
        QTest::addRow("Chat") << QStringLiteral("Chat") << QStringLiteral("💬") << QStringLiteral("/command");
        QTest::addRow("Automation") << QStringLiteral("Automation") << QString()
                                    << QStringLiteral("/automation");
        QTest::addRow("Board") << QStringLiteral("Board") << QStringLiteral("📋") << QStringLiteral("/board");
        QTest::addRow("Calendar") << QStringLiteral("Calendar") << QStringLiteral("🗓️")
                                  << QStringLiteral("/calendar");
        QTest::addRow("Note") << QStringLiteral("Note") << QStringLiteral("📑") << QStringLiteral("/notes");
        QTest::addRow("Setting") << QStringLiteral("Setting") << QStringLiteral("⚙️")
                                 << QStringLiteral("/settings");
    }

    void entriesGoToTheirPages()
    {
        QFETCH(QString, tooltip);
        QFETCH(QString, symbol);
        QFETCH(QString, target);
        SignedInFrame shown;
        QTRY_VERIFY(shown.frame->rail()->isVisible());

        QToolButton *entry = shown.frame->rail()->entry(tooltip);
        QVERIFY(entry);
        QCOMPARE(entry->text(), symbol);
        // An entry has either a symbol or an icon, never both. For Chat the symbol is filled, so
        // the icon must be null; for Automation it is empty, so an icon must be set.
        QCOMPARE(entry->icon().isNull(), !symbol.isEmpty());
        // Start elsewhere, so that arriving is seen.
        hl::test::providers()
            .read(hl::routerProvider)
            ->go(target == QLatin1String("/board") ? QStringLiteral("/notes") : QStringLiteral("/board"));
        entry->click();
        QTRY_COMPARE(location(), target);
    }

    // The list is static, so its order can be checked without an account or a frame.
    void entriesComeInTheirOrder()
    {
        QStringList tooltips;
        for (const hl::NavigationRail::Entry &entry : hl::NavigationRail::entries())
            tooltips << entry.tooltip;
        QCOMPARE(tooltips, QStringList({QStringLiteral("Chat"), QStringLiteral("Automation"),
                                        QStringLiteral("Board"), QStringLiteral("Calendar"),
                                        QStringLiteral("Note"), QStringLiteral("Setting")}));
    }

    void accountMenuOpensTheSettings()
    {
        SignedInFrame shown;
        QTRY_VERIFY(shown.frame->rail()->isVisible());
        // Signing in lands on /command, so reaching /settings below can only come from the menu.
        QCOMPARE(location(), QStringLiteral("/command"));

        hl::AccountMenu *menu = openAccountMenu(*shown.frame);
        QVERIFY(menu);
        QCOMPARE(menu->settingsAction()->text(), QStringLiteral("계정 관리"));
        QCOMPARE(menu->signOutAction()->text(), QStringLiteral("로그아웃"));
        menu->settingsAction()->trigger();
        QTRY_COMPARE(location(), QStringLiteral("/settings"));
    }

    void cancelledSignOutChangesNothing()
    {
        SignedInFrame shown;
        QTRY_VERIFY(shown.frame->rail()->isVisible());

        // QPointer turns null when the dialog is deleted, so the wait below checks that cancelling
        // destroys it and does not just hide it.
        QPointer<hl::SignOutDialog> dialog = askToSignOut(*shown.frame);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("로그아웃 하시겠습니까?"));
        // Recording starts before the cancel and runs through the confirmed sign-out. A final
        // count of 1 therefore also proves that cancelling sent no logout request.
        const hl::test::SentRequests sent;
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog);
        QVERIFY(!shown.app.signedInUserId().isEmpty());
        QCOMPARE(location(), QStringLiteral("/command"));
        // Confirmed the next time, the sign-out is the only one the backend gets.
        QPointer<hl::SignOutDialog> again = askToSignOut(*shown.frame);
        QVERIFY(again);
        again->yesButton()->click();
        QTRY_COMPARE(location(), QStringLiteral("/login"));
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")), 1);
    }

    void signOutMarksTheUserOfflineAndLandsOnLogin()
    {
        SignedInFrame shown;
        // The user is set online first, so that the "false" read at the end is a change made by
        // signing out and not the starting value.
        LocalBackend::instance().sql(QStringLiteral("update public.users set is_online = true where id = $1"),
                                     {shown.userId});
        QTRY_VERIFY(shown.frame->rail()->isVisible());
        hl::test::ConsoleCapture console;

        QPointer<hl::SignOutDialog> dialog = askToSignOut(*shown.frame);
        QVERIFY(dialog);
        dialog->yesButton()->click();
        QTRY_COMPARE(location(), QStringLiteral("/login"));
        QTRY_VERIFY(shown.app.signedInUserId().isEmpty());
        QVERIFY(!dialog);
        QCOMPARE(isOnline(shown.userId), QStringLiteral("false"));
        const QStringList lines = console.lines();
        // The status line is expected by the time the session has ended, while the completion line
        // may follow later and is waited for.
        QVERIFY(
            lines.contains(QStringLiteral("Proceeding to sign out, offline status update success: true")));
        QTRY_VERIFY(console.lines().contains(QStringLiteral("Sign out completed successfully")));
    }

    void unreachableBackendShowsTheLogoutError()
    {
        // The account is created while the backend can still be reached; only the session made
        // next is cut off from it.
        hl::test::createAccount(email, QStringLiteral("minji"));
        std::unique_ptr<AppSession> app = AppSession::signedInUnreachable(email);
        MainNavigation *frame = newFrame();
        PageHost host(frame);
        QTRY_VERIFY(frame->rail()->isVisible());
        hl::test::ConsoleCapture console;

        askToSignOut(*frame)->yesButton()->click();
        QTRY_VERIFY(frame->findChild<QMessageBox *>(QStringLiteral("logoutErrorDialog")));
        auto *error = frame->findChild<QMessageBox *>(QStringLiteral("logoutErrorDialog"));
        QCOMPARE(error->windowTitle(), QStringLiteral("Logout Error"));
        QVERIFY(error->text().startsWith(QStringLiteral("Could not log out: ")));
        const QStringList lines = console.lines();
        // The two failures are logged separately: the failed status update does not stop the
        // sign-out, which then fails by itself and opens the dialog.
        QVERIFY(lines.filter(QStringLiteral("Error updating online status: ")).size() == 1);
        QCOMPARE(lines.filter(QStringLiteral("Error during sign out: ")).size(), 1);
        // The session was dropped here before the server was asked.
        QVERIFY(app->signedInUserId().isEmpty());
        // Dismissing the box must delete it, since the search by name that follows would still
        // find a hidden child.
        error->buttons().first()->click();
        QTRY_VERIFY(!frame->findChild<QMessageBox *>(QStringLiteral("logoutErrorDialog")));
    }

    void screenshotShowsTheRail()
    {
        SignedInFrame shown;
        QTRY_VERIFY(shown.frame->rail()->isVisible());
        hl::AccountMenu *menu = openAccountMenu(*shown.frame);
        QVERIFY(menu);
        // The menu is a window of its own and must be on screen before it is drawn, so it also
        // gets a separate picture.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // An empty result means that the picture passed; otherwise the text says what went wrong
        // and becomes the failure message.
        const QString rail = hl::test::checkedScreenshot(shown.host, QStringLiteral("navigation_rail.png"));
        QVERIFY2(rail.isEmpty(), qPrintable(rail));
        const QString menuShot = hl::test::checkedScreenshot(*menu, QStringLiteral("account_menu.png"));
        QVERIFY2(menuShot.isEmpty(), qPrintable(menuShot));
        menu->close();
    }
};

HL_REGISTER_TEST(MainNavigationTest);
#include "tst_main_navigation.moc"
