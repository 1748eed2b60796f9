/*
 * Walks one user through the app's own window against the local backend: sign-up from the sign-in
 * page, arrival at /command, sign-out, and back to a sign-in page that takes typing. signUp()
 * drives the wizard's widgets and reports whether the password step is submitting; the test then
 * follows the outcome through the app's location, its frame and the backend's rows. The run starts
 * from a reset backend and without a secrets file. Pages are asked of the AppRun again after a
 * change of user, because the earlier pointers belong to the earlier router.
 */
#include "app/hearthloom.h"
#include "app_run.h"
#include "backend/auth/auth_client.h"
#include "backend/supabase_client.h"
#include "features/accounts/views/auth_button.h"
#include "features/accounts/views/email_screen.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/password_screen.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/accounts/views/user_name_screen.h"
#include "features/accounts/views/validated_field.h"
#include "features/shell/views/main_navigation.h"
#include "features/shell/views/navigation_rail.h"
#include "page_walk.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using hl::test::LocalBackend;

namespace {

// From the sign-in page through the wizard's steps to the password's submission.
bool signUp(hl::LoginScreen *login, const QString &name, const QString &email)
{
    login->signUpRow()->link()->click();
    topPage<hl::SignUpScreen>(login)->emailButton()->click();
    auto *nameStep = topPage<hl::UserNameScreen>(login);
    QTest::keyClicks(nameStep->nameField()->lineEdit(), name);
    QTest::mouseClick(nameStep->nextButton(), Qt::LeftButton);
    // Unlike the other steps, the e-mail page does not have to be there when the click returns, so
    // up to ten seconds are allowed for it. The password page below is read at once, and a null
    // there means that the address was not accepted on the spot.
    if (!hl::test::waitUntil([login] { return topPage<hl::EmailScreen>(login) != nullptr; }, 10000))
        return false;
    auto *emailStep = topPage<hl::EmailScreen>(login);
    QTest::keyClicks(emailStep->emailField()->lineEdit(), email);
    QTest::mouseClick(emailStep->nextButton(), Qt::LeftButton);
    auto *passwordStep = topPage<hl::PasswordScreen>(login);
    if (!passwordStep)
        return false;
    QTest::keyClicks(passwordStep->passwordField()->lineEdit(), QStringLiteral("password123"));
    QTest::mouseClick(passwordStep->nextButton(), Qt::LeftButton);
    // True only says that the submission has started; the caller still has to wait for its result.
    return passwordStep->isSubmitting();
}

} // namespace

// The account pages inside the app's own window, where a change of the signed-in user makes a new
// router (and new pages) while a road is still running.
class AppRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init()
    {
        LocalBackend::instance().reset();
        QVERIFY(m_secrets.isValid());
        // A session saved by an earlier run would start the app signed in, so the file goes before
        // AppRun reads its path.
        QFile::remove(secretFile());
    }

    void signUpLandsOnCommandAndSignOutOnLogin()
    {
        AppRun app(secretFile(), {});
        skipSignUpPause();
        QTRY_VERIFY(qobject_cast<hl::LoginScreen *>(app.page()));
        QCOMPARE(app.location(), QStringLiteral("/login"));
        app.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        // Focus arrives through the event loop, and only in an active window, which is why the
        // activation comes first and the comparison is retried.
        QTRY_COMPARE(QApplication::focusWidget(),
                     qobject_cast<hl::LoginScreen *>(app.page())->emailField()->lineEdit());
        QVERIFY(signUp(qobject_cast<hl::LoginScreen *>(app.page()), QStringLiteral("junho"),
                       QStringLiteral("junho@example.com")));

        // Arrival here needs the whole sign-up to finish, so the wait gets signUpTimeoutMs instead
        // of the default of the QTRY macros.
        QTRY_COMPARE_WITH_TIMEOUT(app.location(), QStringLiteral("/command"), signUpTimeoutMs);
        auto *frame = qobject_cast<hl::MainNavigation *>(app.frame());
        QVERIFY(frame);
        // Read from the backend's own table: the name typed in the wizard's first step has to
        // travel with the sign-up request, not just stay in the form.
        QCOMPARE(
            LocalBackend::instance().sqlValue(
                QStringLiteral("select raw_user_meta_data->>'user_name' from auth.users where email = $1"),
                {QStringLiteral("junho@example.com")}),
            QStringLiteral("junho"));
        QTRY_VERIFY(frame->rail()->isVisible());

        QVERIFY(app.signOut());
        // The confirmation closed: the window is the active one again, as a window manager makes it.
        app.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        QTRY_COMPARE(app.location(), QStringLiteral("/login"));
        QTRY_VERIFY(qobject_cast<hl::LoginScreen *>(app.page()));
        QVERIFY(!app.client().auth().currentUser());

        // The sign-in page takes the typing at once, as on the first start: the e-mail, then Tab to
        // the password.
        auto *login = qobject_cast<hl::LoginScreen *>(app.page());
        QTRY_VERIFY(login->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), login->emailField()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("junho@example.com"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Compared without a retry, since Qt moves the focus while it handles the Tab key. The
        // focus widget is asked for again before the next typing, so the password goes to wherever
        // Tab really led.
        QCOMPARE(QApplication::focusWidget(), login->passwordField()->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("password123"));
        QCOMPARE(login->emailField()->text(), QStringLiteral("junho@example.com"));
        QCOMPARE(login->passwordField()->text(), QStringLiteral("password123"));
    }

private:
    QString secretFile() const { return QDir(m_secrets.path()).filePath(QStringLiteral("secrets.json")); }

    // The directory lives as long as the test object and is deleted with it, so the secrets file
    // never touches the user's own settings.
    QTemporaryDir m_secrets;
};

HL_REGISTER_TEST(AppRoadTest);
#include "tst_app_road.moc"
