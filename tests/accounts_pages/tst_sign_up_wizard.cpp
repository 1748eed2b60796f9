/*
 * Walks through the sign-up wizard: name, e-mail and password, each a page pushed over the one
 * before. The steps leave their answers in a shared form provider, and the password step needs
 * them for its submission, so a test that opens a later step directly can write the earlier
 * answers there. Tests find the current step with topPage on the base widget, type with key events
 * and read the page's state back. The name check and the submission finish later and are waited
 * for, while checks made during typing are read at once.
 */
#include "base/state/provider_container.h"
#include "features/accounts/view_models/sign_up_view_model.h"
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
#include "page_walk.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/custom_loading_indicator.h"
#include "ui/light_theme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

using Answers = QMap<QString, QString>;

// Clears the field first, so the text replaces an earlier answer instead of being added to it. Key
// events, unlike setText(), make the line edit report user edits, which is how a person's typing
// would arrive.
void type(hl::ValidatedField *field, const QString &text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

// Reads the name from the account's own metadata in the database, so it shows what was stored and
// not what the form provider still holds.
QString metadataName(const QString &email)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select raw_user_meta_data->>'user_name' from auth.users where email = $1"), {email});
}

// Runs the three steps from the sign-up page's e-mail button to the password submission.
hl::PasswordScreen *walkToPassword(QWidget *base, hl::SignUpScreen *start, const QString &name,
                                   const QString &email)
{
    start->emailButton()->click();
    auto *nameStep = topPage<hl::UserNameScreen>(base);
    // A step that did not open ends the walk with null, which the caller has to check before using
    // the result.
    if (!nameStep)
        return nullptr;
    type(nameStep->nameField(), name);
    QTest::mouseClick(nameStep->nextButton(), Qt::LeftButton);
    // The name is looked up in the backend before the next step opens, so the e-mail page appears
    // after a delay; ten seconds is the limit.
    if (!hl::test::waitUntil([base] { return topPage<hl::EmailScreen>(base) != nullptr; }, 10000))
        return nullptr;
    auto *emailStep = topPage<hl::EmailScreen>(base);
    type(emailStep->emailField(), email);
    QTest::mouseClick(emailStep->nextButton(), Qt::LeftButton);
    // No wait is needed here, because the e-mail step opens the password page during the click. A
    // refused address gives null.
    return topPage<hl::PasswordScreen>(base);
}

} // namespace

// Lets the test data tables carry the map as a column. The macro has to stand at global scope,
// outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Answers)

class SignUpWizardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init() { LocalBackend::instance().reset(); }

    void userNameStepChecksTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        // The existing account is called "minji". Only the identical text counts as taken: "Minji"
        // and "minji " both pass, so the step must neither fold case nor trim before it asks.
        QTest::addRow("the same text") << QStringLiteral("minji") << true;
        QTest::addRow("another case") << QStringLiteral("Minji") << false;
        QTest::addRow("a trailing blank is kept") << QStringLiteral("minji ") << false;
    }

    void userNameStepChecksTheNameAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("minji"));
        AppSession app;
        auto *start = new hl::SignUpScreen(hl::test::providers());
        PageHost host(start);
        start->emailButton()->click();
        auto *step = topPage<hl::UserNameScreen>(start);
        QVERIFY(step);

        // Nothing typed: the button looks disabled and a tap does nothing.
        QVERIFY(step->nextButton()->isDisabledLook());
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        QVERIFY(!step->isChecking());
        QTest::keyClicks(step->nameField()->lineEdit(), name);
        QVERIFY(!step->nextButton()->isDisabledLook());

        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        // Read directly after the click, so the step has to enter its checking state before the
        // backend can answer.
        QVERIFY(step->isChecking());
        QVERIFY(step->findChild<hl::CustomLoadingIndicator *>()->isVisible());
        QTRY_VERIFY(!step->isChecking());
        if (taken) {
            QCOMPARE(step->nameField()->error(), QStringLiteral("이미 사용 중인 사용자 이름입니다."));
            // A refused name pushes nothing, so the same step is still on top.
            QCOMPARE(topPage<QWidget>(start), step);
            // One more key is enough to remove the error, without a new check.
            QTest::keyClick(step->nameField()->lineEdit(), Qt::Key_A);
            QVERIFY(step->nameField()->error().isEmpty());
        } else {
            QVERIFY(topPage<hl::EmailScreen>(start));
            QCOMPARE(hl::test::providers().read(hl::signUpForm), Answers({{QStringLiteral("name"), name}}));
            // Back: the step below shows what was typed there.
            topPage<hl::EmailScreen>(start)->findChild<QToolButton *>(QStringLiteral("backButton"))->click();
            // Going back uncovers the same widget instead of building a new one, which is why the
            // typed name is still there.
            QCOMPARE(topPage<QWidget>(start), step);
            QCOMPARE(step->nameField()->text(), name);
        }
    }

    void emailStepChecksWhileTyping()
    {
        AppSession app;
        // The step is opened without the name step before it, so the name is written here. The
        // final comparison then shows that the e-mail is added to the map and the name is kept.
        hl::test::providers()
            .notifier(hl::signUpForm)
            ->set({{QStringLiteral("name"), QStringLiteral("minji")}});
        auto *step = new hl::EmailScreen(hl::test::providers(), QStringLiteral("minji"));
        PageHost host(step);
        QCOMPARE(step->findChild<QLabel *>(QStringLiteral("userNameLine"))->text(),
                 QStringLiteral("     minji?"));
        QVERIFY(step->nextButton()->isDisabledLook());

        QTest::keyClicks(step->emailField()->lineEdit(), QStringLiteral("minji@mail"));
        QCOMPARE(step->emailField()->error(), QStringLiteral("Email not valid"));
        QVERIFY(step->nextButton()->isDisabledLook());
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        // Clicking with an invalid address must open nothing, so the stack over this step stays
        // empty.
        QVERIFY(hl::PageStack::pagesOn(step).isEmpty());

        QTest::keyClicks(step->emailField()->lineEdit(), QStringLiteral(".kr"));
        QVERIFY(step->emailField()->error().isEmpty());
        QVERIFY(!step->nextButton()->isDisabledLook());
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        QVERIFY(topPage<hl::PasswordScreen>(step));
        QCOMPARE(hl::test::providers().read(hl::signUpForm),
                 Answers({{QStringLiteral("name"), QStringLiteral("minji")},
                          {QStringLiteral("email"), QStringLiteral("minji@mail.kr")}}));
    }

    void passwordStepFollowsTheLengthRule()
    {
        AppSession app;
        auto *step = new hl::PasswordScreen(hl::test::providers());
        PageHost host(step);
        QCOMPARE(step->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("1234567"));
        QVERIFY(step->nextButton()->isDisabledLook());
        QVERIFY(!step->ruleIcon()->property("met").toBool());
        // The eighth character meets the rule, and the backspace below goes back to seven, so the
        // button and the icon have to follow in both directions.
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("8"));
        QVERIFY(!step->nextButton()->isDisabledLook());
        QVERIFY(step->ruleIcon()->property("met").toBool());
        QTest::keyClick(step->passwordField()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(step->nextButton()->isDisabledLook());
        QVERIFY(!step->ruleIcon()->property("met").toBool());

        // Triggered twice, since the toggle has to hide the password again as well as show it.
        step->visibilityToggle()->trigger();
        QCOMPARE(step->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        step->visibilityToggle()->trigger();
        QCOMPARE(step->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
    }

    void submissionNeedsTheEarlierAnswers_data()
    {
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QString>("message");
        // Each row leaves out one earlier answer, so the message has to name the one that is
        // missing.
        QTest::addRow("no e-mail") << Answers{{QStringLiteral("name"), QStringLiteral("minji")}}
                                   << QStringLiteral("이메일 정보가 누락되었습니다.");
        QTest::addRow("no name") << Answers{{QStringLiteral("email"), QStringLiteral("minji@example.com")}}
                                 << QStringLiteral("사용자명 정보가 누락되었습니다.");
    }

    void submissionNeedsTheEarlierAnswers()
    {
        QFETCH(Answers, answers);
        QFETCH(QString, message);
        AppSession app;
        hl::test::providers().notifier(hl::signUpForm)->set(answers);
        auto *step = new hl::PasswordScreen(hl::test::providers());
        PageHost host(step);
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("password123"));
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        // The message is there right after the click and no submission is running, so the missing
        // answer is found before a request is made.
        QCOMPARE(step->errorText(), message);
        QVERIFY(!step->isSubmitting());
        // QWIDGETSIZE_MAX is Qt's value for no height limit. The area reaches it some time after
        // the message is set, and waiting keeps the screenshot from catching it partly open.
        QTRY_COMPARE(step->errorArea()->maximumHeight(), QWIDGETSIZE_MAX);
        QVERIFY(step->errorArea()->isVisible());
        // The helper returns a description of what is wrong, and an empty text means the picture
        // passed.
        const QString problem =
            hl::test::checkedScreenshot(host, QStringLiteral("sign_up_password_error.png"), message);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The whole road from the sign-in page, with each step refusing a bad answer first.
    void signUpThroughEveryStepLandsOnCommand()
    {
        // This account makes "minji" a taken name, so the walk below meets a refusal before it
        // goes on with "junho".
        hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("minji"));
        AppSession app;
        skipSignUpPause();
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        // Capturing has to start before the submission, because the line looked for at the end is
        // written during it.
        hl::test::ConsoleCapture console;
        login->signUpRow()->link()->click();
        auto *start = topPage<hl::SignUpScreen>(login);
        QVERIFY(start);
        start->emailButton()->click();

        auto *nameStep = topPage<hl::UserNameScreen>(login);
        QVERIFY(nameStep);
        QTest::keyClicks(nameStep->nameField()->lineEdit(), QStringLiteral("minji"));
        QTest::mouseClick(nameStep->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(nameStep->nameField()->error(), QStringLiteral("이미 사용 중인 사용자 이름입니다."));
        type(nameStep->nameField(), QStringLiteral("junho"));
        QTest::mouseClick(nameStep->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(topPage<hl::EmailScreen>(login));

        auto *emailStep = topPage<hl::EmailScreen>(login);
        type(emailStep->emailField(), QStringLiteral("junho@"));
        QCOMPARE(emailStep->emailField()->error(), QStringLiteral("Email not valid"));
        type(emailStep->emailField(), QStringLiteral("junho@example.com"));
        QTest::mouseClick(emailStep->nextButton(), Qt::LeftButton);

        auto *passwordStep = topPage<hl::PasswordScreen>(login);
        QVERIFY(passwordStep);
        // Five characters are below the minimum of eight, so the click must start nothing;
        // "long-enough" has eleven and goes through.
        QTest::keyClicks(passwordStep->passwordField()->lineEdit(), QStringLiteral("short"));
        QTest::mouseClick(passwordStep->nextButton(), Qt::LeftButton);
        QVERIFY(!passwordStep->isSubmitting());
        type(passwordStep->passwordField(), QStringLiteral("long-enough"));
        QTest::mouseClick(passwordStep->nextButton(), Qt::LeftButton);
        // The running state is checked before the event loop turns, and the disabled look guards
        // against a second submission.
        QVERIFY(passwordStep->isSubmitting());
        QVERIFY(passwordStep->nextButton()->isDisabledLook());

        // The route changes once the sign-up has signed the user in. The step pointers are left
        // alone from here on, since the pages may go with the old route.
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/command"), signUpTimeoutMs);
        // The route can change before the provider has settled, so its outcome is read only after
        // loading has ended.
        QTRY_VERIFY(!hl::test::providers().read(hl::signUpProvider).isLoading());
        QVERIFY(!hl::test::providers().read(hl::signUpProvider).hasError());
        QCOMPARE(hl::test::providers().read(hl::signUpProvider).value(), hl::SignUpOutcome::SignedIn);
        // The profile goes with the sign-up, for the database to store with the account.
        QCOMPARE(metadataName(QStringLiteral("junho@example.com")), QStringLiteral("junho"));
        // Compares ids, which shows that the session belongs to the new account and not to the one
        // created at the start.
        QCOMPARE(app.signedInUserId(), LocalBackend::instance().sqlValue(
                                           QStringLiteral("select id from auth.users where email = $1"),
                                           {QStringLiteral("junho@example.com")}));
        const QStringList lines = console.lines();
        QVERIFY(lines.contains(QStringLiteral("Try.. create User...")));
    }

    void registeredAddressIsRefused()
    {
        hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("minji"));
        AppSession app;
        skipSignUpPause();
        auto *start = new hl::SignUpScreen(hl::test::providers());
        PageHost host(start);
        // "junho" is free, so the name step lets it pass, and the e-mail step checks just the form
        // of the address. That an account already has it comes out at the submission.
        hl::PasswordScreen *step =
            walkToPassword(start, start, QStringLiteral("junho"), QStringLiteral("minji@example.com"));
        QVERIFY(step);
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("password123"));
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!step->isSubmitting(), signUpTimeoutMs);
        QCOMPARE(step->errorText(), QStringLiteral("이미 등록된 이메일입니다."));
        // The refusal keeps the typed password, so the user can try again without entering it
        // anew.
        QCOMPARE(step->passwordField()->text(), QStringLiteral("password123"));
        QVERIFY(hl::test::providers().read(hl::signUpProvider).hasError());
        // The message stays while the password is edited, until the next submission.
        QTest::keyClick(step->passwordField()->lineEdit(), Qt::Key_4);
        QCOMPARE(step->errorText(), QStringLiteral("이미 등록된 이메일입니다."));
        // A refused sign-up signs nobody in, so the route is still the sign-in page.
        QCOMPARE(location(), QStringLiteral("/login"));
    }
};

HL_REGISTER_TEST(SignUpWizardTest);
#include "tst_sign_up_wizard.moc"
