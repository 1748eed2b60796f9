/*
 * Exercises setting a new password, first on a page hosted by itself and then through whole app
 * runs, against a local backend. A reset link reaches the page through the URL state provider, its
 * code is exchanged for a session, and that session allows the password change. The single-page
 * tests that need a link put it into the provider before building the page; the app runs get it as
 * a start argument. A changed password is confirmed by signing in with a separate client. The
 * backend is reset before each test and the pending link cleared after it.
 */
#include "app/hearthloom.h"
#include "app/router_provider.h"
#include "app/startup.h"
#include "app_run.h"
#include "backend/auth/auth_client.h"
#include "backend/auth/auth_exception.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/reset_mail_dialog.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/validated_field.h"
#include "router/url_state_provider.h"
#include "router/views/router_view.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/sent_requests.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using hl::ResetPasswordScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;
using hl::test::SentRequests;

namespace {

const QString resetEmail = QStringLiteral("minji@example.com");

// Puts a link where a start of the app would leave it; nullopt takes it away. The value outlives
// the page under test, which is why cleanup() calls this too.
void setPendingLink(const std::optional<QString> &link)
{
    hl::test::providers().notifier(hl::urlStateProvider)->set(link);
}

// Replaces whatever the two fields held, so one test can fill the same form twice, as formChecks()
// does.
void fill(ResetPasswordScreen &screen, const QString &password, const QString &confirmation)
{
    screen.newPasswordField()->lineEdit()->setText(password);
    screen.confirmationField()->lineEdit()->setText(confirmation);
}

// Whether a fresh client can sign in with that password.
bool signsIn(const QString &password)
{
    auto &backend = LocalBackend::instance();
    // The client gets an in-memory store of its own, so trying a password neither uses nor
    // overwrites the session of the app under test.
    hl::backend::SupabaseClient client(backend.url(), backend.anonKey(),
                                       std::make_unique<hl::MemorySecretStore>());
    hl::test::waitFor(client.auth().initialize());
    try {
        hl::test::waitFor(client.auth().signInWithPassword(resetEmail, password));
        return true;
    } catch (const hl::backend::AuthException &) {
        // An AuthException is the one failure read as a refused password; another kind of
        // exception escapes to the test instead of passing for a wrong password.
        return false;
    }
}

// The reset-mail dialog of the sign-in page, as a user fills it in.
void requestResetMail(const QString &secretFile)
{
    // This session ends with the function, as if the app were closed after asking for the mail.
    // What it keeps in the secret file is there for the next start, which has to be given the same
    // path: a PKCE code can be exchanged only with the verifier made for the request.
    AppSession app(secretFile);
    auto *login = new hl::LoginScreen(hl::test::providers());
    PageHost host(login);
    login->resetRow()->link()->click();
    QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
    QVERIFY(dialog);
    dialog->emailField()->lineEdit()->setText(resetEmail);
    dialog->sendButton()->click();
    // The dialog goes away once the request is done. Returning earlier would tear down the session
    // while the mail is still being asked for.
    QTRY_VERIFY(!dialog);
}

// The reset page once the handed-over link is taken: exchanging its code signs the user in and leaves
// the link without it, and each of those makes a new router, and a new page, a moment later.
ResetPasswordScreen *resetPageAfterTheExchange(const AppRun &app)
{
    // All four conditions have to hold together: a signed-in user, the link without its code, a
    // window showing the newest router, and a reset page in it. Stopping at the first or second
    // could hand out a page that is about to be replaced, leaving the caller with a dangling
    // pointer.
    const auto settled = [&app] {
        hl::ProviderContainer &providers = hl::test::providers();
        const hl::AsyncValue<std::optional<hl::backend::User>> user = providers.read(hl::authStateProvider);
        return user.hasValue() && user.value().has_value() &&
               providers.read(hl::urlStateProvider) == hl::Startup::resetPasswordLink &&
               app.window()->routerView()->router() == providers.read(hl::routerProvider).get() &&
               qobject_cast<ResetPasswordScreen *>(app.page()) != nullptr;
    };
    // The page is looked up again after the wait, since the one seen earlier may have been
    // replaced. A timeout gives null, so callers verify the result before using it.
    return hl::test::waitUntil(settled) ? qobject_cast<ResetPasswordScreen *>(app.page()) : nullptr;
}

} // namespace

class ResetPasswordTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init() { LocalBackend::instance().reset(); }
    // Runs after a failed test as well, so a link left behind cannot be picked up by the next
    // test's page.
    void cleanup() { setPendingLink(std::nullopt); }

    void formChecks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addColumn<QString>("confirmationMessage");
        const QString length = QStringLiteral("비밀번호는 8자 이상 20자 이하여야 합니다");
        const QString mismatch = QStringLiteral("비밀번호가 일치하지 않습니다");
        // Two empty fields are equal, so there is no mismatch message, and the missing password
        // gets its own text instead of the length one.
        QTest::addRow("empty") << QString() << QString() << QStringLiteral("새 비밀번호를 입력해주세요")
                               << QString();
        // The allowed length is 8 to 20, and 7 and 21 sit just outside it. The confirmation
        // repeats the password in both rows, so the length message stands alone.
        QTest::addRow("7 characters")
            << QStringLiteral("1234567") << QStringLiteral("1234567") << length << QString();
        QTest::addRow("21 characters")
            << QString(21, QLatin1Char('a')) << QString(21, QLatin1Char('a')) << length << QString();
        // Eight characters each, so the length rule passes and the differing last digit is the
        // sole fault.
        QTest::addRow("different confirmation")
            << QStringLiteral("12345678") << QStringLiteral("12345679") << QString() << mismatch;
        // Five characters against an empty confirmation break both rules, and both messages have
        // to show in the same attempt.
        QTest::addRow("both fail") << QStringLiteral("short") << QString() << length << mismatch;
    }

    void formChecks()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, passwordMessage);
        QFETCH(QString, confirmationMessage);
        hl::test::createAccount(resetEmail, QStringLiteral("minji"), QStringLiteral("old-password"));
        AppSession app;
        app.signIn(resetEmail, QStringLiteral("old-password"));
        auto *screen = new ResetPasswordScreen(hl::test::providers());
        PageHost host(screen);
        // Recording starts after the sign-in and before the refused form, so a change wrongly sent
        // for that form would raise the count below to 2.
        const SentRequests sent;
        fill(*screen, password, confirmation);
        screen->changeButton()->click();
        // The field errors are read right after the click, without waiting, so the checks have to
        // run before a request is made.
        QCOMPARE(screen->newPasswordField()->error(), passwordMessage);
        QCOMPARE(screen->confirmationField()->error(), confirmationMessage);
        QVERIFY(host.messageBarText().isEmpty());
        // A correct form, sent after, is the one change the backend gets.
        fill(*screen, QStringLiteral("new-password"), QStringLiteral("new-password"));
        screen->changeButton()->click();
        QTRY_COMPARE(host.messageBarText(), QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
        QCOMPARE(sent.count(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user")), 1);
        QVERIFY(signsIn(QStringLiteral("new-password")));
    }

    void updateWithoutSessionFails()
    {
        AppSession app;
        auto *screen = new ResetPasswordScreen(hl::test::providers());
        PageHost host(screen);
        fill(*screen, QStringLiteral("new-password"), QStringLiteral("new-password"));
        // Return in the confirmation field has to submit the form just as the button does. With no
        // sign-in before it, the change has no session to work with.
        QTest::keyClick(screen->confirmationField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(host.messageBarText(),
                     QStringLiteral("재설정 링크가 만료되었습니다. 재설정 메일을 다시 요청해 주세요."));
        // A failed change leaves the typed password in place, so the user need not enter it again.
        QCOMPARE(screen->newPasswordField()->text(), QStringLiteral("new-password"));
    }

    void pendingLinkWithoutCodeExchangesNothing()
    {
        AppSession app;
        setPendingLink(QStringLiteral("app://com.orvendel/reset-password"));
        // Recording begins before the page is built, so an exchange started by its construction
        // would be counted.
        const SentRequests sent;
        auto *screen = new ResetPasswordScreen(hl::test::providers());
        PageHost host(screen);
        QVERIFY(host.messageBarText().isEmpty());
        // Asked for later, a reset mail is the first thing the backend hears of; and nobody is signed in.
        hl::test::waitFor(hl::test::providers().notifier(hl::logInProvider)->resetPassword(resetEmail));
        // Waiting for the mail request has let the event loop run, so an exchange begun by the
        // page would have had time to appear. Zero here says more than it would straight after
        // construction.
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token")), 0);
        QVERIFY(host.messageBarText().isEmpty());
        QVERIFY(app.signedInUserId().isEmpty());
    }

    void unknownCodeShowsTheAuthError()
    {
        AppSession app;
        setPendingLink(QStringLiteral("app://com.orvendel/reset-password?code=no-such-code"));
        auto *screen = new ResetPasswordScreen(hl::test::providers());
        PageHost host(screen);
        // The page's words for a link it cannot use; the auth client's own message is for the log.
        QTRY_COMPARE(
            host.messageBarText(),
            QStringLiteral("재설정 링크를 이 기기에서 요청하지 않았습니다. 이 기기에서 재설정 메일을 "
                           "다시 요청해 주세요."));
        QVERIFY(app.signedInUserId().isEmpty());
        // A refused link must not lock the form: the button stays usable after the message.
        QVERIFY(screen->changeButton()->isEnabled());
    }

    // Reset mail from the sign-in page, the mailed link starting the app, a new password.
    void resetRoadEndToEnd()
    {
        hl::test::createAccount(resetEmail, QStringLiteral("minji"), QStringLiteral("old-password"));
        // Declared before the app run, so it is destroyed after it and the secret file stays
        // available for as long as the app lives.
        QTemporaryDir secrets;
        const QString secretFile = QDir(secrets.path()).filePath(QStringLiteral("secrets.json"));
        requestResetMail(secretFile);
        // A failing QVERIFY inside a helper returns from the helper alone, so the test has to look
        // for the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        const QString link = hl::test::mailedResetLink(resetEmail);
        QVERIFY2(link.contains(QStringLiteral("code=")), qPrintable(link));

        // Created ahead of the app, because the code is exchanged during its start and has to be
        // in the count.
        const SentRequests sent;
        AppRun app(secretFile, {QStringLiteral("--url=") + link});
        // No exit code means the start went on to a running app.
        QCOMPARE(app.exitCode(), std::nullopt);
        QTRY_VERIFY(app.client().auth().currentUser().has_value());
        auto *page = resetPageAfterTheExchange(app);
        QVERIFY(page);
        QCOMPARE(app.location(), QStringLiteral("/reset-password"));
        QVERIFY(hl::test::messageBarText(app.window()).isEmpty());

        fill(*page, QStringLiteral("new-password"), QStringLiteral("new-password"));
        page->changeButton()->click();
        QTRY_COMPARE(hl::test::messageBarText(app.window()),
                     QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
        // The page the router made anew after the exchange signed the user in did not send the used code
        // again.
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token?grant_type=pkce")), 1);
        QTRY_COMPARE(app.location(), QStringLiteral("/command"));
        // The link is gone after the change, so it does not lead back to the reset page.
        QCOMPARE(hl::test::providers().read(hl::urlStateProvider), std::nullopt);

        QVERIFY(signsIn(QStringLiteral("new-password")));
        // Signing in with the new password alone would not show that the old one was replaced.
        QVERIFY(!signsIn(QStringLiteral("old-password")));
    }

    // The mailed link opened while the app runs on its sign-in page: a later start hands it to the
    // running app, which sets the new password. Signing out afterwards tears the page down; it crashed
    // there when the password update had released the text of the field under it.
    void resetLinkHandedToTheRunningApp()
    {
        hl::test::createAccount(resetEmail, QStringLiteral("minji"), QStringLiteral("old-password"));
        QTemporaryDir secrets;
        AppRun app(QDir(secrets.path()).filePath(QStringLiteral("secrets.json")), {});
        // The app starts without a link, so it has to settle on the sign-in page before the test
        // can press anything there.
        QTRY_VERIFY(qobject_cast<hl::LoginScreen *>(app.page()));
        auto *login = qobject_cast<hl::LoginScreen *>(app.page());
        login->resetRow()->link()->click();
        QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
        QVERIFY(dialog);
        dialog->emailField()->lineEdit()->setText(resetEmail);
        dialog->sendButton()->click();
        QTRY_VERIFY(!dialog);
        const QString link = hl::test::mailedResetLink(resetEmail);

        // The argument has the same form as in the cold start, but it goes to the app already
        // running. The login pointer is not used after this, as the exchange replaces the page.
        app.takeLaterStart({QStringLiteral("--url=") + link});

        ResetPasswordScreen *page = resetPageAfterTheExchange(app);
        QVERIFY(page);
        fill(*page, QStringLiteral("new-password"), QStringLiteral("new-password"));
        page->changeButton()->click();
        QTRY_COMPARE(hl::test::messageBarText(app.window()),
                     QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
        QTRY_COMPARE(app.location(), QStringLiteral("/command"));

        QVERIFY(app.signOut());
        QTRY_VERIFY(qobject_cast<hl::LoginScreen *>(app.page()));
        QVERIFY(!app.client().auth().currentUser());
        // Checked after signing out, with a client of its own, so the result cannot come from the
        // app's old session.
        QVERIFY(signsIn(QStringLiteral("new-password")));
    }
};

HL_REGISTER_TEST(ResetPasswordTest);
#include "tst_reset_password.moc"
