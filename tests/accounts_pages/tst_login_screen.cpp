/*
 * Runs the sign-in page and its reset dialog against the local backend, looking at the messages on
 * the page, the requests that were sent and the state left in the backend. fill() and submit()
 * work the form, and openResetDialog() opens the dialog and waits until it is on screen. To prove
 * that a request was not sent, a test first makes a later request and waits for its answer, and
 * only then reads the count. signInRefused() provides such a later request where a test has none
 * of its own.
 */
#include "base/state/provider_container.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/views/form_button.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/page_stack.h"
#include "features/accounts/views/reset_mail_dialog.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/accounts/views/validated_field.h"
#include "page_walk.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/sent_requests.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using hl::LoginScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;
using hl::test::SentRequests;

namespace {

// Shared by the helpers and the tests: signInRefused() types this address too, so a test that
// checks for a missing mail uses a different one.
const QString email = QStringLiteral("minji@example.com");
const QString password = QStringLiteral("password123");

void fill(LoginScreen &screen, const QString &address, const QString &secret)
{
    screen.emailField()->lineEdit()->setText(address);
    screen.passwordField()->lineEdit()->setText(secret);
}

// The two ways to run the sign-in road: the button, and "done" in the password field.
void submit(LoginScreen &screen, const QString &how)
{
    // Any word other than "button" means the Return key in the password field; the tests pass
    // "done" for it.
    if (how == QLatin1String("button"))
        QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
    else
        QTest::keyClick(screen.passwordField()->lineEdit(), Qt::Key_Return);
}

// A sign-in the backend refuses: a request the page makes after whatever a test did before, answered
// once its bar shows.
void signInRefused(LoginScreen &screen, const PageHost &host)
{
    // Refused with or without an account for this address, so callers need not create one.
    fill(screen, email, QStringLiteral("not-the-password"));
    submit(screen, QStringLiteral("button"));
    // Only the start is compared, as the rest of the message depends on the reason for the
    // refusal.
    QTRY_VERIFY(host.messageBarText().startsWith(QStringLiteral("로그인 실패: ")));
}

hl::ResetMailDialog *openResetDialog(LoginScreen &screen)
{
    screen.resetRow()->link()->click();
    auto *dialog = screen.findChild<hl::ResetMailDialog *>();
    // Null stands for both failures, no dialog at all and one that never reached the screen, so a
    // caller has a single check to make.
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

} // namespace

class LoginScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init() { LocalBackend::instance().reset(); }

    void fieldChecksRunOnlyOnSubmission_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addRow("both empty") << QString() << QString() << QStringLiteral("아이디를 입력하세요")
                                    << QStringLiteral("비밀번호를 입력하세요");
        QTest::addRow("no password") << email << QString() << QString()
                                     << QStringLiteral("비밀번호를 입력하세요");
        QTest::addRow("no address") << QString() << password << QStringLiteral("아이디를 입력하세요")
                                    << QString();
    }

    // Each row leaves at least one field empty, so the page should stop the sign-in by itself. The
    // reset mail sent afterwards marks the point at which a wrongly sent sign-in would already
    // have been counted.
    void fieldChecksRunOnlyOnSubmission()
    {
        QFETCH(QString, address);
        QFETCH(QString, secret);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        fill(*screen, address, secret);
        // Filling in the fields raises no message, even when the text is empty; only the
        // submission does.
        QVERIFY(screen->emailField()->error().isEmpty());

        // Begun before the submission, so that a sign-in request set off by it falls within the
        // count.
        const SentRequests sent;
        submit(*screen, QStringLiteral("button"));
        QCOMPARE(screen->emailField()->error(), emailMessage);
        QCOMPARE(screen->passwordField()->error(), passwordMessage);
        // Asked for later, a reset mail is the first thing the backend hears of.
        hl::ResetMailDialog *dialog = openResetDialog(*screen);
        QVERIFY(dialog);
        dialog->emailField()->lineEdit()->setText(QStringLiteral("nobody@example.com"));
        dialog->sendButton()->click();
        QTRY_COMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover")), 1);
        // The bar's text shows that the reset request has been answered. Reading the token count
        // right after the click would prove little, since a request could still have been on its
        // way.
        QTRY_VERIFY(!host.messageBarText().isEmpty());
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token")), 0);
        QVERIFY(app.signedInUserId().isEmpty());
    }

    void wrongPasswordShowsTheFailureAndKeepsTheFields_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Next") << QStringLiteral("button");
        QTest::addRow("done in the password field") << QStringLiteral("done");
    }

    // Both ways of submitting have to end alike: a message on the page, the typed text untouched,
    // a line in the log, and nobody signed in.
    void wrongPasswordShowsTheFailureAndKeepsTheFields()
    {
        QFETCH(QString, how);
        hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        // Set up before the submission, so the log line written on failure is caught.
        hl::test::ConsoleCapture console;
        fill(*screen, email, QStringLiteral("wrong-password"));

        submit(*screen, how);
        // The page's words for a refused password; the backend's own message is for the log.
        QTRY_COMPARE(host.messageBarText(),
                     QStringLiteral("로그인 실패: 이메일 또는 비밀번호가 올바르지 않습니다."));
        QCOMPARE(screen->emailField()->text(), email);
        QCOMPARE(screen->passwordField()->text(), QStringLiteral("wrong-password"));
        QVERIFY2(console.lines().contains(QStringLiteral("Login failed: Invalid login credentials")),
                 qPrintable(console.lines().join(u'\n')));
        QVERIFY(app.signedInUserId().isEmpty());
        QCOMPARE(location(), QStringLiteral("/login"));
    }

    // Follows a successful sign-in through its effects: the session's user, the online mark in the
    // database, and the move to /command. Each is retried by itself, as they need not happen at
    // the same moment.
    void signInMarksTheUserOnlineAndGoesToCommand()
    {
        const QString userId = hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        hl::test::ConsoleCapture console;
        fill(*screen, email, password);

        submit(*screen, QStringLiteral("done"));
        QTRY_COMPARE(app.signedInUserId(), userId);
        // The column is cast to text, so the comparison is with the word "true".
        QTRY_COMPARE(LocalBackend::instance().sqlValue(
                         QStringLiteral("select is_online::text from public.users where id = $1"), {userId}),
                     QStringLiteral("true"));
        QTRY_COMPARE(location(), QStringLiteral("/command"));
        QVERIFY(console.lines().contains(QStringLiteral("Attempting to set user online...")));
        // A sign-in that works leaves no message behind.
        QVERIFY(host.messageBarText().isEmpty());
    }

    void signUpLinkOpensTheWizardWithoutMoving()
    {
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        QCOMPARE(location(), QStringLiteral("/login"));

        screen->signUpRow()->link()->click();
        const QList<QWidget *> pushed = hl::PageStack::pagesOn(screen);
        QCOMPARE(pushed.size(), 1);
        QVERIFY(qobject_cast<hl::SignUpScreen *>(pushed.first()));
        // The wizard lies on top of the sign-in page as a stacked page, so the route stays where
        // it was.
        QCOMPARE(location(), QStringLiteral("/login"));

        // Its "Login " link comes back to this page.
        qobject_cast<hl::SignUpScreen *>(pushed.first())->loginRow()->link()->click();
        QVERIFY(hl::PageStack::pagesOn(screen).isEmpty());
    }

    void resetDialogChecksTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty") << QString() << QStringLiteral("이메일을 입력해주세요");
        QTest::addRow("three letters")
            << QStringLiteral("abc") << QStringLiteral("올바른 이메일 형식이 아닙니다");
    }

    // An address that fails the dialog's own check must neither close it nor reach the backend.
    // The second half closes the dialog and uses a refused sign-in to show that no reset request
    // went out before it.
    void resetDialogChecksTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        hl::ResetMailDialog *dialog = openResetDialog(*screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("비밀번호 재설정"));

        const SentRequests sent;
        dialog->emailField()->lineEdit()->setText(address);
        dialog->sendButton()->click();
        QCOMPARE(dialog->emailField()->error(), message);
        QVERIFY(dialog->isVisible());
        QVERIFY(host.messageBarText().isEmpty());
        // Closed without a mail, the dialog leaves the page to a sign-in, the next thing the backend hears.
        dialog->cancelButton()->click();
        // Cancelling need not delete the dialog at once, so its disappearance from the page's
        // children is awaited.
        QTRY_VERIFY(!screen->findChild<hl::ResetMailDialog *>());
        signInRefused(*screen, host);
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover")), 0);
    }

    void refusedResetRequestKeepsTheDialogOpen()
    {
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        // Held by a QPointer, so the check after the refusal can tell a living dialog from a
        // deleted one.
        QPointer<hl::ResetMailDialog> dialog = openResetDialog(*screen);
        // "@" alone passes the page's own check and goes to the backend, which refuses it.
        dialog->emailField()->lineEdit()->setText(QStringLiteral("@"));
        dialog->sendButton()->click();
        QTRY_COMPARE(host.messageBarText(), QStringLiteral("이메일 주소를 확인해 주세요."));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->emailField()->text(), QStringLiteral("@"));
        // The reset request reports through the same provider as the sign-in, so its refusal is
        // found there as an error.
        QVERIFY(hl::test::providers().read(hl::logInProvider).hasError());
    }

    void resetRequestMailsTheLinkAndClosesTheDialog()
    {
        hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        QPointer<hl::ResetMailDialog> dialog = openResetDialog(*screen);
        dialog->emailField()->lineEdit()->setText(email);
        dialog->sendButton()->click();
        QTRY_VERIFY(!dialog);
        // Compared without a retry: the notice has to be on the page by the time the dialog has
        // gone.
        QCOMPARE(host.messageBarText(), QStringLiteral("비밀번호 재설정 이메일을 발송했습니다."));
        // Only the fixed start of the mailed link is compared; what follows the question mark is
        // left open.
        QVERIFY(hl::test::mailedResetLink(email).startsWith(
            QStringLiteral("app://com.orvendel/reset-password?")));
    }

    void cancelSendsNothing()
    {
        // This address has an account, so a mail could really have been sent to it; for an unknown
        // one, an empty mailbox would prove nothing.
        const QString unmailed = QStringLiteral("junho@example.com");
        hl::test::createAccount(unmailed, QStringLiteral("junho"));
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        QPointer<hl::ResetMailDialog> dialog = openResetDialog(*screen);
        const SentRequests sent;
        dialog->emailField()->lineEdit()->setText(unmailed);
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog);
        // By the time this refusal shows, a reset request sent before the cancel would have been
        // counted, so the zero below is meaningful.
        signInRefused(*screen, host);
        QCOMPARE(sent.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover")), 0);
        QVERIFY(hl::test::mailedResetLink(unmailed).isEmpty());
    }

    void screenshotShowsTheKoreanTexts()
    {
        AppSession app;
        auto *screen = new LoginScreen(hl::test::providers());
        PageHost host(screen);
        // Submitted empty on purpose, so the picture includes the messages under both fields.
        submit(*screen, QStringLiteral("button"));
        const QString problem = hl::test::checkedScreenshot(host, QStringLiteral("login_screen.png"),
                                                            QStringLiteral("로그인하기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(LoginScreenTest);
#include "tst_login_screen.moc"
