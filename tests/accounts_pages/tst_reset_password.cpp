#include "app/hearthloom.h"
#include "app/router/router.h"
#include "app/router/router_view.h"
#include "app/router_provider.h"
#include "app/startup.h"
#include "app/url_state_provider.h"
#include "backend/auth/auth_client.h"
#include "backend/auth/auth_exception.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "features/accounts/views/link_row.h"
#include "features/accounts/views/login_screen.h"
#include "features/accounts/views/reset_mail_dialog.h"
#include "features/accounts/views/reset_password_screen.h"
#include "features/accounts/views/validated_field.h"
#include "features/shell/services/auto_updater_service.h"
#include "features/shell/services/notification_service.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using hl::ResetPasswordScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

const QString email = QStringLiteral("minji@example.com");

void setPendingLink(const std::optional<QString> &link)
{
    hl::container().notifier(hl::urlStateProvider)->set(link);
}

void fill(ResetPasswordScreen &screen, const QString &password, const QString &confirmation)
{
    screen.newPasswordField()->lineEdit()->setText(password);
    screen.confirmationField()->lineEdit()->setText(confirmation);
}

// Whether a fresh client can sign in with that password.
bool signsIn(const QString &password)
{
    auto &backend = LocalBackend::instance();
    hl::backend::SupabaseClient client(backend.url(), backend.anonKey(),
                                       std::make_unique<hl::MemorySecretStore>());
    hl::test::waitFor(client.auth().initialize());
    try {
        hl::test::waitFor(client.auth().signInWithPassword(email, password));
        return true;
    } catch (const hl::backend::AuthException &) {
        return false;
    }
}

// The reset-mail dialog of the sign-in page, as a user fills it in.
void requestResetMail(const QString &secretFile)
{
    AppSession app(secretFile);
    auto *login = new hl::LoginScreen;
    PageHost host(login);
    login->resetRow()->link()->click();
    QPointer<hl::ResetMailDialog> dialog = login->findChild<hl::ResetMailDialog *>();
    QVERIFY(dialog);
    dialog->emailField()->lineEdit()->setText(email);
    dialog->sendButton()->click();
    QTRY_VERIFY(!dialog);
}

// A run of the app as main() starts it, on the process's container, with the given arguments.
class AppRun
{
public:
    AppRun(const QString &secretFile, const QStringList &arguments)
        : m_updater(hl::AutoUpdaterOptions{.firstCheckDelay = std::chrono::milliseconds(0)})
    {
        auto &backend = LocalBackend::instance();
        QFile env(QDir(m_folder.path()).filePath(QStringLiteral(".env")));
        env.open(QIODevice::WriteOnly);
        env.write(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\n")
                      .arg(backend.url().toString(), backend.anonKey())
                      .toUtf8());
        env.close();
        hl::StartupServices services{
            .envFilePath = env.fileName(),
            .makeSessionStore = [secretFile]() -> std::unique_ptr<hl::SecretStore> {
                return std::make_unique<hl::FileSecretStore>(secretFile);
            },
            .notifications = []() -> hl::NotificationService & {
                return hl::NotificationService::instance();
            },
            .updater = [this]() -> hl::AutoUpdaterService & { return m_updater; },
        };
        m_startup = std::make_unique<hl::Startup>(std::move(services), hl::container());
        m_exitCode = hl::test::waitFor(m_startup->run(arguments));
        // What earlier tests built in this container was built over their clients.
        AppSession::forgetProviders();
    }

    ~AppRun()
    {
        m_startup.reset();
        hl::backend::SupabaseClient::setInstance(nullptr);
        AppSession::forgetProviders();
        setPendingLink(std::nullopt);
    }

    hl::Hearthloom *window() const { return m_startup->mainWindow(); }
    QString location() const { return window()->routerView()->router()->location(); }
    QWidget *page() const { return window()->routerView()->currentPage(); }
    hl::backend::SupabaseClient &client() const { return *m_startup->client(); }
    std::optional<int> exitCode() const { return m_exitCode; }

private:
    QTemporaryDir m_folder;
    hl::AutoUpdaterService m_updater;
    std::unique_ptr<hl::Startup> m_startup;
    std::optional<int> m_exitCode;
};

} // namespace

class ResetPasswordTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    void init() { LocalBackend::instance().reset(); }
    void cleanup() { setPendingLink(std::nullopt); }

    void formChecks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addColumn<QString>("confirmationMessage");
        const QString length = QStringLiteral("비밀번호는 8자 이상 20자 이하여야 합니다");
        const QString mismatch = QStringLiteral("비밀번호가 일치하지 않습니다");
        QTest::addRow("empty") << QString() << QString() << QStringLiteral("새 비밀번호를 입력해주세요")
                               << QString();
        QTest::addRow("7 characters")
            << QStringLiteral("1234567") << QStringLiteral("1234567") << length << QString();
        QTest::addRow("21 characters")
            << QString(21, QLatin1Char('a')) << QString(21, QLatin1Char('a')) << length << QString();
        QTest::addRow("different confirmation")
            << QStringLiteral("12345678") << QStringLiteral("12345679") << QString() << mismatch;
        QTest::addRow("both fail") << QStringLiteral("short") << QString() << length << mismatch;
    }

    void formChecks()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, passwordMessage);
        QFETCH(QString, confirmationMessage);
        AppSession app;
        auto *screen = new ResetPasswordScreen;
        PageHost host(screen);
        fill(*screen, password, confirmation);
        screen->changeButton()->click();
        QCOMPARE(screen->newPasswordField()->error(), passwordMessage);
        QCOMPARE(screen->confirmationField()->error(), confirmationMessage);
        QTest::qWait(200);
        QVERIFY(host.messageBarText().isEmpty());
    }

    void updateWithoutSessionFails()
    {
        AppSession app;
        auto *screen = new ResetPasswordScreen;
        PageHost host(screen);
        fill(*screen, QStringLiteral("new-password"), QStringLiteral("new-password"));
        QTest::keyClick(screen->confirmationField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(host.messageBarText(), QStringLiteral("오류가 발생했습니다: ") +
                                                hl::backend::AuthException::sessionMissing().message());
        QCOMPARE(screen->newPasswordField()->text(), QStringLiteral("new-password"));
    }

    void pendingLinkWithoutCodeExchangesNothing()
    {
        AppSession app;
        setPendingLink(QStringLiteral("app://com.orvendel/reset-password"));
        auto *screen = new ResetPasswordScreen;
        PageHost host(screen);
        QTest::qWait(300);
        QVERIFY(host.messageBarText().isEmpty());
        QVERIFY(app.signedInUserId().isEmpty());
    }

    void unknownCodeShowsTheAuthError()
    {
        AppSession app;
        setPendingLink(QStringLiteral("app://com.orvendel/reset-password?code=no-such-code"));
        auto *screen = new ResetPasswordScreen;
        PageHost host(screen);
        QTRY_VERIFY(host.messageBarText().startsWith(QStringLiteral("Error: ")));
        QVERIFY(app.signedInUserId().isEmpty());
        QVERIFY(screen->changeButton()->isEnabled());
    }

    // Reset mail from the sign-in page, the mailed link starting the app, a new password.
    void resetRoadEndToEnd()
    {
        hl::test::createAccount(email, QStringLiteral("minji"), QStringLiteral("old-password"));
        QTemporaryDir secrets;
        const QString secretFile = QDir(secrets.path()).filePath(QStringLiteral("secrets.json"));
        requestResetMail(secretFile);
        if (QTest::currentTestFailed())
            return;
        const QString link = hl::test::mailedResetLink(email);
        QVERIFY2(link.contains(QStringLiteral("code=")), qPrintable(link));

        AppRun app(secretFile, {QStringLiteral("--url=") + link});
        QCOMPARE(app.exitCode(), std::nullopt);
        QTRY_VERIFY(app.client().auth().currentUser().has_value());
        QTRY_VERIFY(qobject_cast<ResetPasswordScreen *>(app.page()));
        QCOMPARE(app.location(), QStringLiteral("/reset-password"));
        // The page the router made anew after the exchange signed the user in does not send the used code
        // again.
        QTest::qWait(300);
        QVERIFY(hl::test::messageBarText(app.window()).isEmpty());

        auto *page = qobject_cast<ResetPasswordScreen *>(app.page());
        fill(*page, QStringLiteral("new-password"), QStringLiteral("new-password"));
        page->changeButton()->click();
        QTRY_COMPARE(hl::test::messageBarText(app.window()),
                     QStringLiteral("비밀번호가 성공적으로 변경되었습니다."));
        QTRY_COMPARE(app.location(), QStringLiteral("/command"));
        QCOMPARE(hl::container().read(hl::urlStateProvider), std::nullopt);

        QVERIFY(signsIn(QStringLiteral("new-password")));
        QVERIFY(!signsIn(QStringLiteral("old-password")));
    }
};

HL_REGISTER_TEST(ResetPasswordTest);
#include "tst_reset_password.moc"
