/*
 * Takes a password reset from the mailed link to the new password, through the view models of an
 * app in which nobody is signed in. The code from the link has to be exchanged for a session
 * first, and the password is then changed on that session. The other tests leave out one part
 * each: a code the backend knows, or the session. Whether a password works is tried with a
 * separate client.
 */
#include "backend/auth/auth_client.h"
#include "backend/auth/auth_exception.h"
#include "base/secrets/memory_secret_store.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/view_models/reset_password_view_model.h"
#include "signed_out_app.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUrlQuery>

using hl::test::LocalBackend;

namespace {

const QString email = QStringLiteral("minji@example.com");

// Tries the password on a fresh client with its own secret store, so the session of the app under
// test neither helps nor changes. An AuthException counts as a refusal; a failure of another type
// is passed on and not taken for a wrong password.
bool signsIn(const QString &password)
{
    auto &backend = LocalBackend::instance();
    hl::backend::SupabaseClient client(backend.url(), backend.anonKey(),
                                       std::make_unique<hl::MemorySecretStore>());
    try {
        hl::test::waitFor(client.auth().signInWithPassword(email, password));
        return true;
    } catch (const hl::backend::AuthException &) {
        return false;
    }
}

// The code of the reset link mailed to `email` after the app asked for it.
QString mailedCode(SignedOutApp &app)
{
    hl::test::waitFor(app.providers().notifier(hl::logInProvider)->resetPassword(email));
    const QUrl link(hl::test::mailedResetLink(email));
    return QUrlQuery(link).queryItemValue(QStringLiteral("code"));
}

} // namespace

class PasswordResetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // The mailed code signs the user in once; the page shown again with the same link sends nothing,
    // and the new password is the one that signs in from then on.
    void mailedCodeSignsInOnceAndSetsThePassword()
    {
        LocalBackend::instance().createUser(email, QStringLiteral("old-password"));
        SignedOutApp app(LocalBackend::instance().url());
        const QString code = mailedCode(app);
        // queryItemValue gives an empty string when the link has no such item, so a link without a
        // code is noticed here and not as a refused exchange.
        QVERIFY(!code.isEmpty());
        hl::ResetPasswordViewModel &reset = *app.providers().notifier(hl::resetPasswordProvider);

        QVERIFY(hl::test::waitFor(reset.exchangeCode(code)));
        QCOMPARE(app.client().auth().currentUser()->email(), email);
        // A used code sent again would be refused; it is not sent at all.
        QVERIFY(!hl::test::waitFor(reset.exchangeCode(code)));

        // Works on the session that exchangeCode opened, so it has to come after it.
        hl::test::waitFor(reset.updatePassword(QStringLiteral("new-password")));
        QVERIFY(signsIn(QStringLiteral("new-password")));
        // The old password has to stop working; the new one being accepted does not show that.
        QVERIFY(!signsIn(QStringLiteral("old-password")));
    }

    void unknownCodeIsRefused()
    {
        SignedOutApp app(LocalBackend::instance().url());
        hl::ResetPasswordViewModel &reset = *app.providers().notifier(hl::resetPasswordProvider);
        QVERIFY_THROWS_EXCEPTION(hl::backend::AuthException,
                                 hl::test::waitFor(reset.exchangeCode(QStringLiteral("no-such-code"))));
        // A failed exchange must not leave a user behind.
        QVERIFY(!app.client().auth().currentUser());
    }

    void newPasswordNeedsASession()
    {
        SignedOutApp app(LocalBackend::instance().url());
        hl::ResetPasswordViewModel &reset = *app.providers().notifier(hl::resetPasswordProvider);
        try {
            hl::test::waitFor(reset.updatePassword(QStringLiteral("new-password")));
            QFAIL("the password was stored without a session");
        } catch (const hl::backend::AuthException &failure) {
            // Compares the message with that of sessionMissing(), as another AuthException would
            // also land in this handler.
            QCOMPARE(failure.message(), hl::backend::AuthException::sessionMissing().message());
        }
    }
};

HL_REGISTER_TEST(PasswordResetTest);
#include "tst_password_reset.moc"
