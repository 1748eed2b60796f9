/*
 * Drives the settings page through its own widgets against a local backend, then checks both what
 * the user sees and what the database holds. Each test builds a SignedInPage, which creates an
 * account, signs in and shows the page; the Google tests build a LinkedGoogle before it, so the
 * page picks up a service that talks to a loopback fake. Clicks start asynchronous work, so the
 * tests wait for a message or a widget state and then read the stored columns with column() and
 * secret(). RefusedColumn and RefusingKeyring make one storage step fail on purpose. The backend
 * is shared by the tests and reset before each one.
 */
#include "base/error/app_exception.h"
#include "base/secrets/fallback_secret_store.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/calendar/services/google_calendar_service.h"
#include "features/messages/view_models/message_lock_settings.h"
#include "features/settings/views/customer_support_dialog.h"
#include "features/settings/views/donation_settings_widget.h"
#include "features/settings/views/expandable_section.h"
#include "features/settings/views/google_calendar_section.h"
#include "features/settings/views/message_lock_panel.h"
#include "features/settings/views/setting_screen.h"
#include "features/settings/views/settings_profile_card.h"
#include "features/settings/views/settings_row.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/google/fake_google.h"
#include "support/pointer_clicks.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/text_contrast.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/light_theme.h"
#include "ui/message_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using hl::SettingScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// One fixed account serves all the tests, which works because the backend is reset before each of
// them.
const QString email = QStringLiteral("settings@example.com");
// The fake is built with this id and secret, while the service is given the same id and the
// backend key the same secret, so both ends of the sign-in agree.
const QString clientId = QStringLiteral("client-1.apps.example");
const QString clientSecret = QStringLiteral("client-secret");

// The stored secrets (the refresh token) are kept apart from the profile, readable only by their owner.
QString secret(const QString &userId, const QString &name)
{
    // A column name cannot be a bound parameter, so it is pasted in through %1, while the user id
    // is bound as $1. The cast and coalesce turn any value into comparable text: a boolean reads
    // as "true" or "false", and an SQL NULL reads as the word "null".
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select coalesce(%1::text, 'null') from private.user_secrets where id = $1").arg(name),
        {userId});
}

// Same text form as secret(), but read from public.users. Note that RefusedColumn puts its trigger
// on private.user_profiles, not on the relation read here.
QString column(const QString &userId, const QString &name)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select coalesce(%1::text, 'null') from public.users where id = $1").arg(name),
        {userId});
}

// Updates of the profile that touch `columnName` fail while this lives.
class RefusedColumn
{
public:
    // The function has to exist before the trigger that names it. "Before update of" fires when a
    // statement's SET list names the column, even if the value stays the same; updates that leave
    // the column out still pass. The raised exception aborts the whole statement, so none of its
    // other columns change either.
    explicit RefusedColumn(const QString &columnName)
    {
        LocalBackend::instance().sql(QStringLiteral(
            "create or replace function public.test_refuse_update() returns trigger language plpgsql as $$ "
            "begin raise exception 'refused by the test'; end $$"));
        LocalBackend::instance().sql(
            QStringLiteral(
                "create trigger test_refuse before update of %1 on private.user_profiles for each row "
                "execute function public.test_refuse_update()")
                .arg(columnName));
    }
    // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
    // depends on. Both live in the database rather than in this object, so without this cleanup
    // later profile updates would go on failing.
    ~RefusedColumn()
    {
        LocalBackend::instance().sql(
            QStringLiteral("drop trigger if exists test_refuse on private.user_profiles"));
        LocalBackend::instance().sql(QStringLiteral("drop function if exists public.test_refuse_update()"));
    }
};

// A keyring that answers but keeps nothing: it finds no secret and refuses to store one.
class RefusingKeyring : public hl::SecretStore
{
public:
    // An empty optional means "no such secret", which is a normal answer and not an error. The
    // failure shows up when something is written.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override
    {
        // The co_return after the throw is unreachable but makes this function a coroutine. The
        // exception is therefore kept in the task and reaches the caller at its co_await, not at
        // the call itself.
        throw hl::AppException(QStringLiteral("The keyring refused to store the secret."));
        co_return;
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

// The Google service of the app's container, talking to a loopback fake, with a browser that agrees;
// its tokens go to `store`.
class LinkedGoogle
{
public:
    // Puts the client secret among the backend keys and replaces the calendar service in the
    // shared test container. Construct this before the SignedInPage that uses it: the page then
    // finds the override in place, and is destroyed first, while the objects captured here still
    // exist.
    explicit LinkedGoogle(std::shared_ptr<hl::SecretStore> store = std::make_shared<hl::MemorySecretStore>())
        : google(clientId, clientSecret)
    {
        hl::test::setBackendKey(QStringLiteral("google-client-secret"), clientSecret);
        // The factory dereferences m_session, which is null until useSession() is called, so the
        // service must not be read before then. The store is captured by value and so stays alive
        // with the factory, but `this` is a plain pointer.
        hl::test::providers().overrideWith(hl::googleCalendarServiceProvider, [this, store](hl::Ref &) {
            return std::make_shared<hl::GoogleCalendarService>(
                m_session->client().functions(), store, google.endpoints(), clientId,
                hl::GoogleCalendarService::Options{.redirectPort = 0, .openBrowser = [this](const QUrl &url) {
                                                       // Instead of opening a browser, a plain GET to the
                                                       // fake's consent address plays the user who agrees.
                                                       m_network.get(QNetworkRequest(google.consent(url)));
                                                   }});
        });
    }
    // The keys are set outside this object, so they are cleared here to keep the client secret
    // from reaching the next test.
    ~LinkedGoogle() { hl::test::clearBackendKeys(); }

    // Keeps a pointer without owning it; the session has to outlive any use of the service.
    void useSession(AppSession &session) { m_session = &session; }

    hl::test::FakeGoogle google;

private:
    // Null until useSession().
    AppSession *m_session = nullptr;
    QNetworkAccessManager m_network;
};

// A ready page for one signed-in user. Member order matters: the account is created while userId
// is initialised, before the session exists, and on destruction the host goes before the session
// that its page works with.
struct SignedInPage
{
    // The page reads its services as it is built, so a Google fake is told of the session first.
    explicit SignedInPage(LinkedGoogle *linked = nullptr)
        : userId(hl::test::createAccount(email, QStringLiteral("minji")))
    {
        app.signIn(email);
        if (linked)
            linked->useSession(app);
        // The page reads its providers in its constructor, so signing in and useSession() must
        // both come before this line.
        host = std::make_unique<PageHost>(page = new SettingScreen(hl::test::providers()));
        // Tests start once the profile card is on screen, and need no wait of their own for it.
        QTRY_VERIFY(page->profileCard() && page->profileCard()->isVisible());
    }

    QString userId;
    AppSession app;
    SettingScreen *page = nullptr;
    std::unique_ptr<PageHost> host;
};

} // namespace

// The settings page over the local backend: the profile card, the Google Calendar link, donations and
// account deletion.
class SettingScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Applied once to the application before any page is built, so the screenshot and the contrast
    // check see the light theme.
    void initTestCase() { hl::applyLightTheme(*qApp); }
    // Runs before each test and each data row. Without it the fixed email would already be taken,
    // and the account deletion test could not count on exactly one user.
    void init() { LocalBackend::instance().reset(); }

    void showsTheProfileAndEverySection()
    {
        SignedInPage signedIn;
        SettingScreen &page = *signedIn.page;
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("settingsUserName"))->text(),
                 QStringLiteral("minji"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("settingsEmail"))->text(), email);
        for (const QString &title :
             {QStringLiteral("내가 쓴 글 목록"), QStringLiteral("내 연결"), QStringLiteral("후원 설정"),
              QStringLiteral("공지사항"), QStringLiteral("고객센터"), QStringLiteral("라이선스"),
              QStringLiteral("계정 삭제하기")})
            QVERIFY2(page.row(title), qPrintable(title));
        // The status label belongs to a collapsible section, so it is opened before its text is
        // checked.
        page.connectionSection()->setExpanded(true);
        QTRY_COMPARE(page.findChild<QLabel *>(QStringLiteral("googleCalendarStatus"))->text(),
                     QStringLiteral("연동되지 않음"));
        hl::SettingsRow *posts = page.row(QStringLiteral("내가 쓴 글 목록"));
        // titleRect() is in the row's own coordinates, while the screenshot is of the host. A
        // title at (10, 5) in a row whose corner sits at (0, 200) of the host ends up at (10,
        // 205).
        const QRect title = posts->titleRect().translated(posts->mapTo(signedIn.host.get(), QPoint()));
        const QString problem = hl::test::checkedScreenshot(
            *signedIn.host, QStringLiteral("settings_page.png"),
            hl::test::DrawnText{.text = posts->text(), .place = title, .font = posts->font()});
        // An empty string means the picture passed; otherwise the text says what was wrong and
        // becomes the failure message.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Follows a full round trip: linking sets the profile flag and stores the refresh token, and
    // unlinking clears both.
    void theGoogleSwitchLinksTheAccountAndKeepsItsRefreshToken()
    {
        LinkedGoogle linked;
        SignedInPage signedIn(&linked);
        SettingScreen &page = *signedIn.page;
        page.connectionSection()->setExpanded(true);
        QCheckBox *toggle = page.googleSection()->calendarSwitch();
        QTRY_VERIFY(toggle->isVisible());
        toggle->click();
        // The switch follows the profile, not the click, and stays disabled while the link runs.
        QVERIFY(!toggle->isChecked());
        // These two checks work without waiting because no events are processed between the click
        // and here, so the link cannot have finished yet.
        QVERIFY(!toggle->isEnabled());
        // The database is read after this message, when the link has been reported as done.
        QTRY_COMPARE(signedIn.host->messageBarText(),
                     QStringLiteral("Google Calendar 연동이 완료되었습니다."));
        QTRY_VERIFY(toggle->isChecked());
        QVERIFY(toggle->isEnabled());
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("googleCalendarStatus"))->text(),
                 QStringLiteral("연동됨"));
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_google_calendar_enabled")),
                 QStringLiteral("true"));
        // "refresh-1" is the token expected from the fake, so this shows that it travelled from
        // the sign-in to the user's private row.
        QCOMPARE(secret(signedIn.userId, QStringLiteral("google_calendar_refresh_token")),
                 QStringLiteral("refresh-1"));

        toggle->click();
        QTRY_COMPARE(signedIn.host->messageBarText(),
                     QStringLiteral("Google Calendar 연동이 해제되었습니다."));
        QTRY_VERIFY(!toggle->isChecked());
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_google_calendar_enabled")),
                 QStringLiteral("false"));
        // This is secret()'s text for an SQL NULL: the token is gone, not merely ignored while the
        // flag is off.
        QCOMPARE(secret(signedIn.userId, QStringLiteral("google_calendar_refresh_token")),
                 QStringLiteral("null"));
    }

    // A keyring that answers but cannot store sends the link's tokens to the owner-only file: "내 연결"
    // says so as soon as the link is done, not only once the page is opened again.
    void aKeyringThatCannotStoreIsToldWhenTheLinkIsDone()
    {
        // Declared first so that it is destroyed last: the folder must outlive the store that
        // writes into it.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("secrets.json"));
        // The fallback store is given the refusing keyring first and the file store second. Reads
        // find nothing and raise no error, so the link's first write is what reveals that the
        // keyring cannot store.
        LinkedGoogle linked(std::make_shared<hl::FallbackSecretStore>(
            std::make_unique<RefusingKeyring>(), std::make_unique<hl::FileSecretStore>(file), nullptr));
        SignedInPage signedIn(&linked);
        SettingScreen &page = *signedIn.page;
        page.connectionSection()->setExpanded(true);
        QCheckBox *toggle = page.googleSection()->calendarSwitch();
        QTRY_VERIFY(toggle->isVisible());
        QLabel *note = page.googleSection()->storageNote();
        // Nothing has been written yet, so there is no fallback to report. This makes the later
        // visible note a result of the link.
        QVERIFY(!note->isVisible());

        toggle->click();
        QTRY_COMPARE(signedIn.host->messageBarText(),
                     QStringLiteral("Google Calendar 연동이 완료되었습니다."));
        QVERIFY(QFile::exists(file));
        QTRY_VERIFY(note->isVisible());
        // The note has to name the actual file, so the user can tell where the tokens are.
        QVERIFY2(note->text().contains(file), qPrintable(note->text()));
    }

    // Two rows break the link at different points: before the sign-in starts, and when its result
    // is written to the profile. The first message gives the cause, the second is a general one.
    void aFailedGoogleLinkSaysSoAndTheSwitchStaysWithTheStoredValue_data()
    {
        QTest::addColumn<bool>("profileWriteRefused");
        QTest::addColumn<QString>("message");
        // No client secret from the backend: the sign-in cannot start, and the user is told so.
        QTest::newRow("the sign-in fails")
            << false
            << QStringLiteral("Google Calendar 연동에 실패했습니다. 연동 설정을 불러오지 못했습니다. 잠시 후 "
                              "다시 시도해 주세요.");
        QTest::newRow("the profile write fails")
            << true << QStringLiteral("오류가 발생했습니다. 잠시 후 다시 시도해 주세요.");
    }

    void aFailedGoogleLinkSaysSoAndTheSwitchStaysWithTheStoredValue()
    {
        QFETCH(bool, profileWriteRefused);
        QFETCH(QString, message);
        LinkedGoogle linked;
        SignedInPage signedIn(&linked);
        // The pointer lets the trigger outlive the if block and last until the test ends. It is
        // created after the page, so account creation and sign-in run without it.
        std::unique_ptr<RefusedColumn> refused;
        if (profileWriteRefused)
            refused = std::make_unique<RefusedColumn>(QStringLiteral("has_google_calendar_enabled"));
        else
            hl::test::clearBackendKeys();
        SettingScreen &page = *signedIn.page;
        page.connectionSection()->setExpanded(true);
        QCheckBox *toggle = page.googleSection()->calendarSwitch();
        QTRY_VERIFY(toggle->isVisible());
        toggle->click();
        QTRY_COMPARE(signedIn.host->messageBarText(), message);
        // The switch is disabled while a link runs, so waiting for it to be enabled ensures the
        // attempt is over before the stored value is compared.
        QTRY_VERIFY(toggle->isEnabled());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("googleCalendarStatus"))->text(),
                 QStringLiteral("연동되지 않음"));
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_google_calendar_enabled")),
                 QStringLiteral("false"));
    }

    void donationSettingsAreSavedTrimmedAndOnlyBySave()
    {
        SignedInPage signedIn;
        hl::DonationSettingsWidget &donation = *signedIn.page->donationSettings();
        donation.section()->setExpanded(true);
        donation.donationSwitch()->click();
        QVERIFY(donation.accountName()->isVisible());
        donation.accountName()->setText(QStringLiteral("  minji_01  "));
        // The switch is on and a name is typed, yet the profile is unchanged: editing alone writes
        // nothing.
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_buy_me_a_coffee")), QStringLiteral("false"));

        donation.saveButton()->click();
        // Checked before any events run, while the save is still under way; the button is enabled
        // again once the result is shown.
        QVERIFY(!donation.saveButton()->isEnabled());
        QTRY_COMPARE(signedIn.host->messageBarText(), QStringLiteral("후원 설정이 저장되었습니다."));
        QVERIFY(donation.saveButton()->isEnabled());
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_buy_me_a_coffee")), QStringLiteral("true"));
        // The two spaces on each side are gone: "  minji_01  " is stored as "minji_01".
        QCOMPARE(column(signedIn.userId, QStringLiteral("buy_me_a_coffee_name")), QStringLiteral("minji_01"));

        // Off: the name is removed from the profile but stays in the field for the next time.
        donation.donationSwitch()->click();
        QVERIFY(!donation.accountName()->isVisible());
        donation.saveButton()->click();
        // Waits for the column instead of the message bar, which could still be showing the text
        // of the first save.
        QTRY_COMPARE(column(signedIn.userId, QStringLiteral("has_buy_me_a_coffee")), QStringLiteral("false"));
        QCOMPARE(column(signedIn.userId, QStringLiteral("buy_me_a_coffee_name")), QStringLiteral("null"));
        // The field keeps the spaces as typed, so trimming applies to the stored value and not to
        // the widget.
        QCOMPARE(donation.accountName()->text(), QStringLiteral("  minji_01  "));
    }

    // Covers two refusals: one by the page's own check of the name, one by the database.
    void aRefusedDonationSaveSaysWhyAndKeepsWhatWasTyped()
    {
        SignedInPage signedIn;
        hl::DonationSettingsWidget &donation = *signedIn.page->donationSettings();
        donation.section()->setExpanded(true);
        donation.donationSwitch()->click();
        donation.accountName()->setText(QStringLiteral("someone/else"));
        donation.saveButton()->click();
        // No wait is needed: the slash is rejected during the click itself, before any answer from
        // the backend could arrive.
        QCOMPARE(signedIn.host->messageBarText(),
                 QStringLiteral("계정명은 영문, 숫자, 밑줄(_), 하이픈(-)으로만 입력해주세요."));

        // From here a valid name passes the page's check and fails at the database instead.
        RefusedColumn refused(QStringLiteral("has_buy_me_a_coffee"));
        donation.accountName()->setText(QStringLiteral("minji"));
        donation.saveButton()->click();
        // Just the start is compared, because the error's own text follows it.
        QTRY_VERIFY(signedIn.host->messageBarText().startsWith(
            QStringLiteral("후원 설정 저장 중 오류가 발생했습니다: ")));
        QVERIFY(donation.donationSwitch()->isChecked());
        QCOMPARE(donation.accountName()->text(), QStringLiteral("minji"));
        QVERIFY(donation.saveButton()->isEnabled());
        // The switch still shows on while the stored value is off, so what the user entered is
        // kept for another try.
        QCOMPARE(column(signedIn.userId, QStringLiteral("has_buy_me_a_coffee")), QStringLiteral("false"));
    }

    void theMessageLockKeepsItsPinAsTypedAndAsksForItBeforeAChange()
    {
        SignedInPage signedIn;
        // Found by type, so a null result here means that the page has no lock panel.
        hl::MessageLockPanel *lock = signedIn.page->findChild<hl::MessageLockPanel *>();
        QVERIFY(lock);
        signedIn.page->row(QStringLiteral("메시지 보안설정"))->click();
        // No lock stored: the new PIN may be set at once.
        QVERIFY(lock->newPin()->isVisible());
        QVERIFY(!lock->currentPin()->isVisible());
        lock->lockSwitch()->click();
        // Both fields hold the same text, so the complaint must be about the letter and not about
        // a mismatch.
        lock->newPin()->setText(QStringLiteral("12a4"));
        lock->confirmation()->setText(QStringLiteral("12a4"));
        lock->saveButton()->click();
        QTRY_COMPARE(signedIn.host->messageBarText(), hl::MessageLockSettings::notDigitsMessage);

        // The spaces around the first entry do not count, so " 0123 " and "0123" match and the
        // save succeeds.
        lock->newPin()->setText(QStringLiteral(" 0123 "));
        lock->confirmation()->setText(QStringLiteral("0123"));
        lock->saveButton()->click();
        QTRY_COMPARE(signedIn.host->messageBarText(), hl::MessageLockSettings::savedMessage);
        // Changing it now needs the PIN, leading zero and all.
        QVERIFY(lock->currentPin()->isVisible());
        QVERIFY(!lock->newPin()->isVisible());
        lock->lockSwitch()->click();
        // The click is answered at once and undone: the lock stays on until the current PIN has
        // been verified.
        QCOMPARE(signedIn.host->messageBarText(), hl::MessageLockSettings::verifyFirstMessage);
        QVERIFY(lock->lockSwitch()->isChecked());
        // Compared as numbers, 123 and 0123 would be equal. The refusal shows that the PIN is
        // treated as text.
        lock->currentPin()->setText(QStringLiteral("123"));
        lock->verifyButton()->click();
        QTRY_COMPARE(signedIn.host->messageBarText(), hl::MessageLockSettings::wrongPinMessage);
        lock->currentPin()->setText(QStringLiteral("0123"));
        lock->verifyButton()->click();
        QTRY_COMPARE(signedIn.host->messageBarText(), hl::MessageLockSettings::verifiedMessage);
        // Verifying brings back the new PIN field, which was hidden while a lock was stored.
        QVERIFY(lock->newPin()->isVisible());
    }

    void customerSupportCopiesTheAddress()
    {
        // Set before the page is built so that the dialog can show it. The variable belongs to the
        // whole process and is removed at the end of the test.
        qputenv("HL_SUPPORT_EMAIL", "help@example.com");
        SignedInPage signedIn;
        signedIn.page->row(QStringLiteral("고객센터"))->click();
        hl::CustomerSupportDialog *dialog = nullptr;
        // The search is repeated until the dialog appears, and the assignment inside the condition
        // keeps the pointer that was found.
        QTRY_VERIFY((dialog = signedIn.host->findChild<hl::CustomerSupportDialog *>()));
        QTRY_VERIFY(dialog->isVisible());
        auto *copy = dialog->findChild<QPushButton *>(QStringLiteral("copySupportEmail"));
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("closeSupportDialog"));
        QVERIFY(copy && close);
        // Both buttons read on the dark dialog.
        QTRY_VERIFY(close->isVisible());
        for (QPushButton *button : {copy, close}) {
            const double contrast = hl::test::fieldTextContrast(*dialog, *button);
            QVERIFY2(contrast >= 4.5, qPrintable(button->text() + u' ' + QString::number(contrast)));
        }
        // Clicks at a point of the dialog rather than calling click() on the button, so the
        // button's centre is mapped to the dialog's coordinates first.
        QVERIFY(hl::test::clickWhereShown(*dialog, copy->mapTo(dialog, copy->rect().center())));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("help@example.com"));
        auto *copied = dialog->findChild<QLabel *>(QStringLiteral("supportEmailCopied"));
        QTRY_VERIFY(copied && copied->isVisible());
        QCOMPARE(copied->text(), QStringLiteral("이메일 주소가 복사되었습니다."));
        // The confirmation lies over neither button: the first click on 확인 closes the dialog.
        for (const hl::MessageBar *bar : dialog->window()->findChildren<hl::MessageBar *>())
            QVERIFY(!bar->isVisible());
        // Both rectangles are mapped to the dialog before they are compared; positions relative to
        // different parents could not be tested for overlap.
        const QRect said(copied->mapTo(dialog, QPoint(0, 0)), copied->size());
        QVERIFY(!said.intersects(QRect(close->mapTo(dialog, QPoint(0, 0)), close->size())));
        QVERIFY(hl::test::clickWhereShown(*dialog, close->mapTo(dialog, close->rect().center())));
        QTRY_VERIFY(!dialog->isVisible());
        // Accepted shows that the button closed the dialog, since a dismissed dialog would give
        // Rejected.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        qunsetenv("HL_SUPPORT_EMAIL");
    }

    void deletingTheAccountAsksFirst()
    {
        SignedInPage signedIn;
        signedIn.page->row(QStringLiteral("계정 삭제하기"))->click();
        hl::ConfirmDeleteDialog *confirm = nullptr;
        // The dialog may take a moment to appear, so the lookup is retried.
        QTRY_VERIFY((confirm = signedIn.host->findChild<hl::ConfirmDeleteDialog *>()));
        confirm->reject();
        // Saying no deletes nothing; asking again and saying yes deletes the account and signs out.
        signedIn.page->row(QStringLiteral("계정 삭제하기"))->click();
        // Being visible is required here because the search could still find the dialog rejected
        // above, hidden but not yet deleted.
        QTRY_VERIFY((confirm = signedIn.host->findChild<hl::ConfirmDeleteDialog *>()) &&
                    confirm->isVisible());
        // Read after the refusal and before the acceptance, so it proves that saying no left the
        // account in place.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from auth.users")),
                 QStringLiteral("1"));
        confirm->accept();
        QTRY_COMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from auth.users")),
                     QStringLiteral("0"));
        // Deleting the row is not enough: the app must also drop its current user, which may
        // happen slightly later.
        QTRY_VERIFY(!hl::currentUser(hl::test::providers()));
    }
};

HL_REGISTER_TEST(SettingScreenTest);
#include "tst_setting_screen.moc"
