/*
 * Runs whole start-ups against the local backend and follows how a change of session moves the
 * router: signing in leads to "/command", signing out to "/login" and a password recovery to
 * "/reset-password". The location can change some time after the call that caused it, so the tests
 * wait for the location or for a console line before they check the rest. The recovery case also
 * plays the browser's part, opening the mailed link to get the code that the app exchanges for a
 * session.
 */
#include "app/hearthloom.h"
#include "app/router_provider.h"
#include "app/startup.h"
#include "backend/auth/auth_client.h"
#include "backend/supabase_client.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/shell/views/main_navigation.h"
#include "router/url_state_provider.h"
#include "startup_harness.h"
#include "support/async_wait.h"
#include "support/backend/http_exchange.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using hl::test::LocalBackend;

namespace {

const QString email = QStringLiteral("minji@example.com");
const QString password = QStringLiteral("password123");

std::optional<QString> signedInUserId(hl::ProviderContainer &providers)
{
    // A state without a value and a signed-out state both give nullopt, so comparing with nullopt
    // alone does not prove a sign-out.
    const auto state = providers.read(hl::authStateProvider);
    if (!state.hasValue() || !state.value())
        return std::nullopt;
    return state.value()->id();
}

// The code of the reset link last mailed to `address`, as the browser hands it back to the app.
QString mailedResetCode(const QString &address)
{
    const QDir outbox(LocalBackend::instance().dataDir() + QStringLiteral("/outbox"));
    QString mail;
    // Names come in sorted order and a later match replaces an earlier one, so the result is the
    // newest mail only as long as the file names sort in sending order.
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(QStringLiteral("To: ") + address))
                mail = text;
        }
    }
    static const QRegularExpression link(QStringLiteral("http://\\S+/auth/v1/verify\\?\\S+"));
    const QUrl verify(link.match(mail).captured(0), QUrl::StrictMode);
    const hl::test::HttpReply reply = hl::test::exchange(LocalBackend::instance().network(), "GET", verify);
    // The code is read from the reply's Location header, the address the browser would be sent on
    // to: one ending in "?code=abc" gives "abc".
    const QUrl back = QUrl::fromEncoded(reply.header("Location"), QUrl::StrictMode);
    return QUrlQuery(back).queryItemValue(QStringLiteral("code"));
}

} // namespace

class SessionRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_userId = LocalBackend::instance().createUser(email, password);
    }

    void storedSessionSurvivesARestart()
    {
        QTemporaryDir folder;
        const QString sessions = folder.filePath(QStringLiteral("secrets.json"));
        {
            // The block destroys the first harness and its provider container before the second
            // starts, so the session can only come from the file.
            StartupHarness first;
            first.writeBackendEnv();
            first.keepSessionsIn(sessions);
            QVERIFY(!first.run({}));
            QCOMPARE(first.location(), QStringLiteral("/login"));
            hl::test::waitFor(first.providers().read(hl::autRepo)->signIn(email, password));
            QTRY_COMPARE(first.location(), QStringLiteral("/command"));
        }

        StartupHarness second;
        second.writeBackendEnv();
        second.keepSessionsIn(sessions);
        QVERIFY(!second.run({}));
        QTRY_COMPARE(second.location(), QStringLiteral("/command"));
        QCOMPARE(signedInUserId(second.providers()), m_userId);
        QVERIFY(second.providers().read(hl::autRepo)->isLoggedIn());
    }

    void signOutLandsOnTheSignInPage()
    {
        StartupHarness harness;
        harness.writeBackendEnv();
        QVERIFY(!harness.run({}));
        const auto authentication = harness.providers().read(hl::autRepo);
        hl::test::waitFor(authentication->signIn(email, password));
        QTRY_COMPARE(harness.location(), QStringLiteral("/command"));
        hl::RouterView *view = harness.startup().mainWindow()->routerView();
        QVERIFY(qobject_cast<hl::MainNavigation *>(view->currentFrame()));
        // Signing out happens on a page that needs a session, so the move to "/login" shows that
        // the running router reacts to the change.
        view->router()->go(QStringLiteral("/settings"));
        QCOMPARE(view->currentPage()->objectName(), QStringLiteral("SettingScreen"));

        hl::test::waitFor(authentication->signOut());

        QTRY_COMPARE(harness.location(), QStringLiteral("/login"));
        QCOMPARE(signedInUserId(harness.providers()), std::nullopt);
        QVERIFY(!authentication->isLoggedIn());
        QCOMPARE(authentication->user(), std::nullopt);
    }

    void refreshedTokenKeepsTheRouter()
    {
        StartupHarness harness;
        harness.writeBackendEnv();
        QVERIFY(!harness.run({}));
        hl::test::waitFor(harness.providers().read(hl::autRepo)->signIn(email, password));
        QTRY_COMPARE(harness.location(), QStringLiteral("/command"));
        // Holding the shared pointer keeps this router alive, so an equal pointer later means the
        // same object and not a new one at a reused address.
        const std::shared_ptr<hl::Router> router = harness.providers().read(hl::routerProvider);
        hl::test::ConsoleCapture console;

        hl::test::waitFor(harness.startup().client()->auth().refreshSession());

        // The event has to be seen first: compared earlier, the router could be unchanged simply
        // because the refresh had not been handled yet.
        QTRY_VERIFY(console.lines().contains(QStringLiteral("Auth State Event: tokenRefreshed")));
        QCOMPARE(harness.providers().read(hl::routerProvider), router);
    }

    void passwordRecoveryEventOpensTheResetPage()
    {
        StartupHarness harness;
        harness.writeBackendEnv();
        QVERIFY(!harness.run({}));
        const auto authentication = harness.providers().read(hl::autRepo);
        hl::test::waitFor(authentication->signIn(email, password));
        QTRY_COMPARE(harness.location(), QStringLiteral("/command"));
        // The reset is requested while signed in and on "/command", so the later move to the reset
        // page comes from the recovery and not from a missing session.
        hl::test::waitFor(authentication->resetPassword(email));
        const QString code = mailedResetCode(email);
        QVERIFY(!code.isEmpty());
        // Started only now, the capture leaves out the lines of the start-up and the first
        // sign-in.
        hl::test::ConsoleCapture console;

        hl::test::waitFor(harness.startup().client()->auth().exchangeCodeForSession(code));

        QTRY_COMPARE(harness.location(), QStringLiteral("/reset-password"));
        const QStringList lines = console.lines();
        QVERIFY2(lines.contains(QStringLiteral("Auth State Event: passwordRecovery")),
                 qPrintable(lines.join('\n')));
        // The event puts the reset link into the URL state, and a pending reset link sends even a
        // signed-in user to the reset page.
        QVERIFY(lines.contains(QStringLiteral("Updated URL state with: app://com.orvendel/reset-password")));

        // The reset page clears the link when it is done: a new router, back on the chat page.
        harness.providers().notifier(hl::urlStateProvider)->set(std::nullopt);
        // The exchanged session is still there, so the way back ends on "/command" and not on
        // "/login".
        QTRY_COMPARE(harness.location(), QStringLiteral("/command"));
    }

private:
    QString m_userId;
};

HL_REGISTER_TEST(SessionRoadTest);
#include "tst_session_road.moc"
