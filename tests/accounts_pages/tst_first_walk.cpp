/*
 * Checks what a user sees and can reach from the keyboard on the sign-in page, the sign-up wizard
 * and the reset dialog. The helpers measure rather than trust widget flags: they compare text with
 * its room, grab pictures with and without focus, and count spinner pixels. A test makes an
 * AppSession first, then a page from the shared providers, then a PageHost that shows it, and the
 * reverse order of destruction takes the host down before the session. Most waits are checked
 * straight after the click, while the request is still open. The last test swaps the local backend
 * for a fake server whose sign-up reply carries no session.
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
#include "features/accounts/views/reset_mail_dialog.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/sign_up_screen.h"
#include "features/accounts/views/step_header.h"
#include "features/accounts/views/user_name_screen.h"
#include "features/accounts/views/validated_field.h"
#include "page_walk.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/activity_spinner.h"
#include "ui/light_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

using PageMaker = std::function<QWidget *()>;

// Why a label shows less than its whole text, or empty when it shows all of it.
QString clipping(const QLabel *label)
{
    // The label's own margins and frame are left out, so this is the space the text really gets.
    const QRect room = label->contentsRect();
    // A wrapping label is judged by height: at its present width the text may need more lines than
    // fit. If 200 px of width call for 40 px of height and the label has 20, the answer is "needs
    // 40 px of height, has 20".
    if (label->hasHeightForWidth() && label->heightForWidth(room.width()) > room.height())
        return QStringLiteral("needs %1 px of height, has %2")
            .arg(label->heightForWidth(room.width()))
            .arg(room.height());
    // A label on one line is judged by width instead. Labels that show a pixmap are left out, as
    // their room says nothing about text.
    if (!label->wordWrap() && !label->hasHeightForWidth() && label->pixmap().isNull()) {
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        if (width > room.width())
            return QStringLiteral("needs %1 px of width, has %2").arg(width).arg(room.width());
    }
    return {};
}

// The shown window, once it has the keyboard focus.
bool activate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A widget's picture with and without the keyboard focus differ: the focus is shown.
bool showsFocus(QWidget *widget)
{
    // Start from the unfocused look, even if the widget already holds the focus; otherwise both
    // pictures would be alike.
    widget->clearFocus();
    const QImage without = widget->grab().toImage();
    // Tab as the reason makes this keyboard focus, which a style may draw differently from focus
    // gained by a click.
    widget->setFocus(Qt::TabFocusReason);
    // A widget that refuses the focus, or sits in an inactive window, fails here. Callers
    // therefore activate the window first.
    if (!widget->hasFocus())
        return false;
    const QImage with = widget->grab().toImage();
    return with != without;
}

// Whether the spinner on a busy button can be seen: its colour stands out from the button's own, and
// the middle of the button shows it.
bool spinnerStandsOut(QAbstractButton *button)
{
    const auto *spinner = button->findChild<hl::ActivitySpinner *>();
    if (!spinner || !spinner->isVisible())
        return false;
    // On a high-density screen the grabbed image has more pixels than the widget has units.
    // Scaling it to the button's size lets the coordinates below be plain widget coordinates.
    const QImage picture = button->grab().toImage().scaled(button->size());
    const auto distance = [](const QColor &a, const QColor &b) {
        // Sum of the channel differences, from 0 for equal colours to 765 for black against white.
        // White against the grey (97, 97, 97) gives 3 * 158 = 474.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    const QColor spokes = spinner->colour();
    // Inside the button's edge, away from the spinner.
    const QColor background = picture.pixelColor(6, button->height() / 2);
    // Too little contrast to see. Spokes of (230, 230, 230) on white differ by 75 and fail, while
    // (200, 200, 200) differs by 165 and passes.
    if (distance(spokes, background) < 100)
        return false;
    const int r = hl::ActivitySpinner::radius;
    int shown = 0;
    // Look only at the square of side 2 * r around the button's centre, where the spinner is
    // expected. A spinner drawn elsewhere counts as not shown.
    for (int y = button->height() / 2 - r; y < button->height() / 2 + r; ++y) {
        for (int x = button->width() / 2 - r; x < button->width() / 2 + r; ++x) {
            // The tolerance of 40 admits edge pixels blended slightly with the background. The
            // background itself is at least 100 away after the check above, so it can't be
            // counted.
            if (distance(picture.pixelColor(x, y), spokes) < 40)
                ++shown;
        }
    }
    // A few stray pixels are no spinner: at least six have to match.
    return shown > 5;
}

// A button busy with a wait the user can see: it takes no tap, and a spinner turns on it.
bool showsBusy(QAbstractButton *button)
{
    const auto *spinner = button->findChild<hl::ActivitySpinner *>();
    // The order matters: the spinner's existence is tested before it is used, and the picture is
    // grabbed only once the cheap state checks hold.
    return !button->isEnabled() && spinner && spinner->isVisible() && spinner->isAnimating() &&
           spinnerStandsOut(button);
}

// The left edge of the ink of each line of text in `label`'s picture, top to bottom, in the label's
// coordinates: the first dark (and not see-through) pixel of each run of rows that hold some.
QList<int> lineStarts(QLabel *label)
{
    // Scaled to the label's size so that a pixel column equals a label coordinate, whatever the
    // screen's density.
    const QImage picture = label->grab().toImage().scaled(label->size());
    QList<int> starts;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        // -1 stands for a row without ink; the inner loop stops at the first dark pixel it meets.
        int first = -1;
        for (int x = 0; x < picture.width() && first < 0; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The alpha test is needed because a fully transparent pixel can have black channels,
            // which would pass the grey test alone.
            if (qAlpha(pixel) > 128 && qGray(pixel) < 128)
                first = x;
        }
        // A blank row ends the current line of text, so the next row with ink opens a new entry.
        if (first < 0) {
            inLine = false;
            continue;
        }
        // Within one line the smallest start wins, since letters reach furthest left at different
        // heights. Rows starting at 12, 10 and 11, then a blank row, then one at 10 give the list
        // 10, 10.
        if (!inLine)
            starts << first;
        else
            starts.last() = qMin(starts.last(), first);
        inLine = true;
    }
    return starts;
}

} // namespace

// Lets QTest carry a PageMaker through addColumn and QFETCH. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PageMaker)

class FirstWalkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    // QTest calls this before each test function and each data row, so accounts made by one row
    // are gone in the next.
    void init() { LocalBackend::instance().reset(); }

    // The rows hold makers instead of finished pages: the lambdas call providers() only when the
    // test runs them, after that row's AppSession exists. The e-mail page gets three rows because
    // it shows the user's name, and a long name without a space is the hardest to fit.
    void everyTextIsShownWhole_data()
    {
        QTest::addColumn<PageMaker>("page");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("korean"); // a Korean text the page shows, or none
        QTest::addRow("sign-in") << PageMaker([] { return new hl::LoginScreen(hl::test::providers()); })
                                 << "walk_login.png"
                                 << "계정이 없습니까?";
        QTest::addRow("sign-up start")
            << PageMaker([] { return new hl::SignUpScreen(hl::test::providers()); }) << "walk_sign_up.png"
            << "이미 계정이 있습니까?";
        QTest::addRow("user name") << PageMaker([] { return new hl::UserNameScreen(hl::test::providers()); })
                                   << "walk_user_name.png"
                                   << "나중에 언제든지 변경할 수 있습니다.";
        QTest::addRow("e-mail") << PageMaker([] {
            return new hl::EmailScreen(hl::test::providers(), QStringLiteral("minji"));
        }) << "walk_email.png" << QString();
        QTest::addRow("e-mail, Korean name")
            << PageMaker([] { return new hl::EmailScreen(hl::test::providers(), QStringLiteral("김민지")); })
            << "walk_email_korean.png" << QString();
        QTest::addRow("e-mail, long name without a break") << PageMaker([] {
            return new hl::EmailScreen(hl::test::providers(),
                                       QStringLiteral("minjikim_the_longest_username_2026"));
        }) << "walk_email_long_name.png" << QString();
        QTest::addRow("password") << PageMaker([] { return new hl::PasswordScreen(hl::test::providers()); })
                                  << "walk_password.png" << QString();
        QTest::addRow("new password")
            << PageMaker([] { return new hl::ResetPasswordScreen(hl::test::providers()); })
            << "walk_reset_password.png"
            << "비밀번호 재설정";
    }

    // Builds the row's page, measures each visible label that has text, and then takes the
    // picture. The first cut-off label ends the row with its text and the missing size in the
    // message.
    void everyTextIsShownWhole()
    {
        QFETCH(PageMaker, page);
        QFETCH(QString, picture);
        QFETCH(QString, korean);
        AppSession app;
        QWidget *shown = page();
        PageHost host(shown);
        // Runs the event loop briefly, so that pending layout work is done before sizes are read.
        QTest::qWait(50);
        const QList<QLabel *> labels = shown->findChildren<QLabel *>();
        QVERIFY(!labels.isEmpty());
        for (const QLabel *label : labels) {
            // Visibility is asked relative to the page, so a label hidden on purpose is skipped.
            if (!label->isVisibleTo(shown) || label->text().isEmpty())
                continue;
            const QString why = clipping(label);
            QVERIFY2(why.isEmpty(),
                     qPrintable(QStringLiteral("\"%1\" is cut off: %2").arg(label->text(), why)));
        }
        // An empty result means that the picture passed; otherwise the text says what is wrong and
        // becomes the failure message.
        const QString problem = hl::test::checkedScreenshot(host, picture, korean);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A name too long for one line wraps in the title's column: every line starts at the same place,
    // right of the back arrow, none under it.
    void longNameWrapsInItsOwnColumn()
    {
        AppSession app;
        auto *step =
            new hl::EmailScreen(hl::test::providers(), QStringLiteral("minjikim_the_longest_username_2026"));
        PageHost host(step);
        // The label is grabbed and measured below, so the window has to be on screen with its
        // layout settled.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *name = step->findChild<QLabel *>(QStringLiteral("userNameLine"));
        const auto *back = step->findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(name && back);
        // The arrow's right edge, taken through the host into the label's coordinates, because
        // lineStarts() answers in those. If the arrow ends at host x 48 and the label begins at
        // 56, arrowEnd is -8, and a line start of 0 is clear of it.
        const int arrowEnd = name->mapFrom(&host, back->mapTo(&host, QPoint(back->width(), 0))).x();

        const QList<int> starts = lineStarts(name);
        // With a single line the comparison of starts would hold trivially, and with none the
        // iterators below could not be dereferenced.
        QVERIFY2(starts.size() >= 2, "the name does not wrap");
        const auto [leftmost, rightmost] = std::minmax_element(starts.begin(), starts.end());
        QVERIFY2(
            *leftmost >= arrowEnd,
            qPrintable(
                QStringLiteral("a line starts at %1, under the arrow (to %2)").arg(*leftmost).arg(arrowEnd)));
        // Glyphs start a pixel or two apart within their own box.
        QVERIFY2(*rightmost - *leftmost <= 4,
                 qPrintable(QStringLiteral("lines start from %1 to %2").arg(*leftmost).arg(*rightmost)));
    }

    // Every button and link of the sign-in page and the wizard shows when it has the keyboard focus.
    void focusIsShown()
    {
        AppSession app;
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        // Without an active window no widget reports the focus, and the checks below would fail
        // for the wrong reason.
        QVERIFY(activate(host));
        QVERIFY(showsFocus(login->nextButton()));
        QVERIFY(showsFocus(login->signUpRow()->link()));
        QVERIFY(showsFocus(login->resetRow()->link()));
        {
            const QString problem = hl::test::checkedScreenshot(host, QStringLiteral("walk_login_focus.png"),
                                                                QStringLiteral("계정이 없습니까?"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        // Pages of the wizard are stacked on the sign-in page, so topPage() is given `login` at
        // each step, whichever page is in front.
        login->signUpRow()->link()->click();
        auto *start = topPage<hl::SignUpScreen>(login);
        QVERIFY(start);
        QVERIFY(showsFocus(start->emailButton()));
        QVERIFY(showsFocus(start->loginRow()->link()));
        start->emailButton()->click();
        auto *nameStep = topPage<hl::UserNameScreen>(login);
        QVERIFY(nameStep);
        QVERIFY(showsFocus(nameStep->findChild<QToolButton *>(QStringLiteral("backButton"))));
    }

    // Three rows because the keys are distinct in Qt: Return and keypad Enter have different
    // codes, and a push button outside a dialog answers to Space by default but not necessarily to
    // the other two.
    void enterAndSpaceFollowTheFocusedLink_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::addRow("Space") << int(Qt::Key_Space);
    }

    // Goes through the links in the order a user would, with the keyboard alone: into the wizard,
    // one step back, out by its login link, into the reset dialog, and finally the sign-in button.
    // Each part relies on the page stack that the one before it leaves behind.
    void enterAndSpaceFollowTheFocusedLink()
    {
        QFETCH(int, key);
        AppSession app;
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        QVERIFY(activate(host));

        QPushButton *signUp = login->signUpRow()->link();
        signUp->setFocus(Qt::TabFocusReason);
        QTest::keyClick(signUp, Qt::Key(key));
        auto *start = topPage<hl::SignUpScreen>(login);
        QVERIFY(start);
        QTRY_VERIFY(start->isVisible());

        start->emailButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start->emailButton(), Qt::Key(key));
        auto *nameStep = topPage<hl::UserNameScreen>(login);
        QVERIFY(nameStep);

        auto *back = nameStep->findChild<QToolButton *>(QStringLiteral("backButton"));
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key(key));
        // The very same page object has to be in front again: going back removes the name step and
        // does not build a new start page.
        QCOMPARE(topPage<QWidget>(login), start);

        start->loginRow()->link()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start->loginRow()->link(), Qt::Key(key));
        // The login link clears the wizard off the stack, rather than putting another sign-in page
        // on top of it.
        QVERIFY(hl::PageStack::pagesOn(login).isEmpty());

        QPushButton *reset = login->resetRow()->link();
        reset->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reset, Qt::Key(key));
        QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
        QVERIFY(dialog);
        dialog->reject();

        // The focused "Next" runs the sign-in road: with nothing typed, the fields say what is missing.
        login->nextButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(login->nextButton(), Qt::Key(key));
        // Both fields are empty here; the message of the first is enough to show that the key set
        // off the submission.
        QCOMPARE(login->emailField()->error(), QStringLiteral("아이디를 입력하세요"));
    }

    // Follows the dialog's error from its appearance to its removal, with a picture of both
    // states. Only an edit of the field comes between them, not a second press of the send button.
    void resetMailMessageGoesWhenTheAddressIsEdited()
    {
        AppSession app;
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        login->resetRow()->link()->click();
        QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
        QVERIFY(dialog);
        // Without an "@" the text fails the dialog's own check, so the message is there as soon as
        // the click returns.
        QTest::keyClicks(dialog->emailField()->lineEdit(), QStringLiteral("minji"));
        dialog->sendButton()->click();
        QCOMPARE(dialog->emailField()->error(), QStringLiteral("올바른 이메일 형식이 아닙니다"));
        {
            const QString problem =
                hl::test::checkedScreenshot(*dialog, QStringLiteral("walk_reset_mail_error.png"),
                                            QStringLiteral("올바른 이메일 형식이 아닙니다"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTest::keyClicks(dialog->emailField()->lineEdit(), QStringLiteral("@example.com"));
        QCOMPARE(dialog->emailField()->error(), QString());
        {
            const QString problem = hl::test::checkedScreenshot(
                *dialog, QStringLiteral("walk_reset_mail.png"), QStringLiteral("비밀번호 재설정"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        dialog->reject();
    }

    // Signs in with a real account, so the busy look is seen during a true request and the road
    // still ends at /command.
    void signInShowsItsWait()
    {
        hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("minji"));
        AppSession app;
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        login->emailField()->lineEdit()->setText(QStringLiteral("minji@example.com"));
        login->passwordField()->lineEdit()->setText(QStringLiteral("password123"));
        QTest::mouseClick(login->nextButton(), Qt::LeftButton);
        // No wait stands between the click and this check: the click handler itself has to set the
        // busy look. Waiting first could let the reply arrive and end it.
        QVERIFY(showsBusy(login->nextButton()));
        {
            const QString problem = hl::test::checkedScreenshot(host, QStringLiteral("walk_login_busy.png"),
                                                                QStringLiteral("계정이 없습니까?"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(location(), QStringLiteral("/command"));
    }

    // The dialog's send button shows the wait, while its cancel button stays usable throughout.
    // The request is for an existing account and ends with the dialog gone.
    void resetMailShowsItsWait()
    {
        hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("minji"));
        AppSession app;
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        login->resetRow()->link()->click();
        QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
        QVERIFY(dialog);
        dialog->emailField()->lineEdit()->setText(QStringLiteral("minji@example.com"));
        dialog->sendButton()->click();
        QVERIFY(showsBusy(dialog->sendButton()));
        QVERIFY(dialog->cancelButton()->isEnabled());
        // QPointer turns null when its object is deleted, so this waits for the dialog's
        // destruction and not merely for it to be hidden.
        QTRY_VERIFY(!dialog);
    }

    // The sign-up waits five seconds before its request: all that time the button shows it.
    void signUpShowsItsWait()
    {
        AppSession app;
        // The password step is opened alone, so the name and address that the earlier steps would
        // have collected are put into the form here.
        hl::test::providers()
            .notifier(hl::signUpForm)
            ->set({{QStringLiteral("name"), QStringLiteral("junho")},
                   {QStringLiteral("email"), QStringLiteral("junho@example.com")}});
        auto *step = new hl::PasswordScreen(hl::test::providers());
        PageHost host(step);
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("password123"));
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);
        // skipSignUpPause() is not called in this test: the pause is what keeps the button busy
        // long enough to be examined and pictured.
        QVERIFY(step->isSubmitting());
        QVERIFY(showsBusy(step->nextButton()));
        {
            const QString problem =
                hl::test::checkedScreenshot(host, QStringLiteral("walk_sign_up_busy.png"), QString());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // The pause alone takes as long as the five seconds that QTRY_VERIFY allows by default, so
        // the longer limit is needed.
        QTRY_VERIFY_WITH_TIMEOUT(!step->isSubmitting(), signUpTimeoutMs);
        QVERIFY(step->nextButton()->isEnabled());
        // The spinner still exists as a child of the button after the wait; it is hidden, not
        // deleted.
        QVERIFY(!step->nextButton()->findChild<hl::ActivitySpinner *>()->isVisible());
    }

    // A project that wants the address confirmed answers the sign-up without a session: the user is
    // told so on the sign-in page, and is not let in.
    void signUpNeedingConfirmationReturnsToSignIn()
    {
        // The reply's body is a bare user object with no access token in it, which is how a
        // sign-up without a session looks to the client.
        const QByteArray user =
            QJsonDocument(QJsonObject{
                              {QStringLiteral("id"), QStringLiteral("0b7f6f0e-5a8f-4a57-9b53-0e4b7b2d51c1")},
                              {QStringLiteral("email"), QStringLiteral("junho@example.com")},
                              {QStringLiteral("aud"), QStringLiteral("authenticated")},
                          })
                .toJson(QJsonDocument::Compact);
        // The handler runs later, on each request, so it holds its own copy of the body. Anything
        // but the sign-up path gets a 404 with an empty object, so a follow-up request cannot
        // succeed by accident.
        hl::test::FakeHttpServer auth([user](const hl::test::RecordedRequest &request, QTcpSocket *socket) {
            const bool signUp = request.path == QLatin1String("/auth/v1/signup");
            hl::test::FakeHttpServer::respond(socket, signUp ? 200 : 404, "application/json",
                                              signUp ? user : QByteArray("{}"));
        });
        // The session is pointed at the fake server, so that server is declared first and outlives
        // it.
        std::unique_ptr<AppSession> app = AppSession::at(auth.url());
        skipSignUpPause();
        hl::test::providers()
            .notifier(hl::signUpForm)
            ->set({{QStringLiteral("name"), QStringLiteral("junho")},
                   {QStringLiteral("email"), QStringLiteral("junho@example.com")}});
        auto *login = new hl::LoginScreen(hl::test::providers());
        PageHost host(login);
        // Stacks the start page and the password step by hand, leaving out the name and e-mail
        // steps, whose values are already in the form. Two pages are on the stack, so it is empty
        // again only when both have been removed.
        hl::PageStack::push(login, new hl::SignUpScreen(hl::test::providers()));
        auto *step = new hl::PasswordScreen(hl::test::providers());
        hl::PageStack::push(login, step);
        QTest::keyClicks(step->passwordField()->lineEdit(), QStringLiteral("password123"));
        QTest::mouseClick(step->nextButton(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(hl::PageStack::pagesOn(login).isEmpty(), signUpTimeoutMs);
        // The message bar belongs to the host, so the notice can still be read after the page that
        // caused it has left the stack.
        QCOMPARE(host.messageBarText(),
                 hl::PasswordScreen::confirmationNotice(QStringLiteral("junho@example.com")));
        QCOMPARE(location(), QStringLiteral("/login"));
        QVERIFY(app->signedInUserId().isEmpty());
        // Waiting for a confirmation is a proper outcome of the sign-up, held as the provider's
        // value and not as an error.
        QCOMPARE(hl::test::providers().read(hl::signUpProvider).value(),
                 hl::SignUpOutcome::ConfirmationRequired);
        {
            const QString problem = hl::test::checkedScreenshot(
                host, QStringLiteral("walk_confirm_address.png"), QStringLiteral("계정이 없습니까?"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
};

HL_REGISTER_TEST(FirstWalkTest);
#include "tst_first_walk.moc"
