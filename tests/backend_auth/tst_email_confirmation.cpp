// Sign-up on a backend that wants the address confirmed first, as a hosted project does by default:
// no session until the mailed link is followed, and the profile row made by the database from the
// sign-up's metadata.
#include "backend/auth/auth_api.h"
#include "backend/auth/auth_client.h"
#include "backend/auth/auth_exception.h"
#include "backend/auth/pkce.h"
#include "base/secrets/memory_secret_store.h"
#include "local_auth_test.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using hl::backend::AuthClient;
using hl::backend::AuthException;
using hl::test::LocalBackend;

namespace {

// Repeated sign-ups below use another password, so a later sign-in with this one shows that the
// account kept its first.
const QString password = QStringLiteral("first-password");

// Metadata for a sign-up. The member `user_name` is what makes the database create the profile
// row, and a sign-up without it gets none.
QJsonObject named(const QString &userName)
{
    return QJsonObject{{QStringLiteral("user_name"), userName}};
}

} // namespace

class EmailConfirmationTest : public LocalAuthTest
{
    Q_OBJECT
private Q_SLOTS:
    // The setting belongs to the one shared backend, so it has to be switched off again at the
    // end, or later test classes would get no session from a sign-up.
    void initTestCase() { LocalBackend::instance().requireEmailConfirmation(true); }
    void cleanupTestCase() { LocalBackend::instance().requireEmailConfirmation(false); }
    // Runs before each test. Several tests count the rows of a whole table or sign up with the
    // same name, which works only from an empty start.
    void init() { LocalBackend::instance().reset(); }

    void signUpWaitsForTheMailedLink()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString email = uniqueEmail();
        // Declared before `receiver`, the context object of the connection. Locals are destroyed
        // in reverse order, so the connection ends before the list does, and a signal sent while
        // the client is being destroyed cannot reach a dead list.
        QList<hl::backend::AuthState> events;
        QObject receiver;
        connect(client.get(), &AuthClient::authStateChanged, &receiver,
                [&events](const hl::backend::AuthState &state) { events << state; });

        const auto signedUp =
            hl::test::waitFor(client->signUp(email, password, named(QStringLiteral("junho"))));
        // The answer has a user but no session. Code that signs up must check `session` before
        // using it.
        QVERIFY(!signedUp.session);
        QVERIFY(signedUp.user);
        QCOMPARE(signedUp.user->email(), email);
        const QJsonObject user = signedUp.user->toJson();
        QVERIFY(!user.value(QStringLiteral("confirmation_sent_at")).toString().isEmpty());
        // isNull() is true only for a JSON null. A missing member would be undefined and fail
        // here, so the server has to send the member even while the address is unconfirmed.
        QVERIFY(user.value(QStringLiteral("email_confirmed_at")).isNull());
        QCOMPARE(signedUp.user->userMetadata(), named(QStringLiteral("junho")));
        // Without a session the sign-up changes nothing in the client: no state event is sent and
        // there is no current session.
        QVERIFY(events.isEmpty());
        QVERIFY(!client->currentSession());

        // QFAIL returns from the test function, so the checks in the catch block run only when the
        // sign-in was refused.
        try {
            hl::test::waitFor(client->signInWithPassword(email, password));
            QFAIL("an unconfirmed address must not sign in");
        } catch (const AuthException &error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(error.code(), QStringLiteral("email_not_confirmed"));
            QCOMPARE(error.message(), QStringLiteral("Email not confirmed"));
        }

        const QUrl link = LocalBackend::instance().lastLinkMailedTo(email);
        QCOMPARE(QUrlQuery(link).queryItemValue(QStringLiteral("type")), QStringLiteral("signup"));
        // follow() gives the address the link finally leads to. This sign-up sent no code
        // challenge, so the tokens arrive in the fragment, after the `#`, and not in the query.
        const QUrl landing = follow(link);
        const QUrlQuery fragment(landing.fragment());
        QVERIFY(!fragment.queryItemValue(QStringLiteral("access_token")).isEmpty());
        QCOMPARE(fragment.queryItemValue(QStringLiteral("type")), QStringLiteral("signup"));

        // The same call that was refused above now succeeds, and for the same account id, so
        // following the link confirmed the existing account and did not make a new one.
        hl::test::waitFor(client->signInWithPassword(email, password));
        QCOMPARE(client->currentUser()->id(), signedUp.user->id());
        // The link works once.
        QCOMPARE(QUrlQuery(follow(link).fragment()).queryItemValue(QStringLiteral("error_code")),
                 QStringLiteral("otp_expired"));
    }

    void pkceSignUpGetsACodeFromTheLink()
    {
        const QString email = uniqueEmail();
        // The verifier stays here and only the challenge derived from it goes out with the
        // sign-up. The token request at the end must present the verifier, which ties the code to
        // whoever began the sign-up.
        const QString verifier = hl::backend::pkce::generateVerifier();
        const QJsonObject body{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("code_challenge"), hl::backend::pkce::challengeFor(verifier)},
                               {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
        // The request goes straight to the backend, with the challenge in its body. `redirect_to`
        // is percent-encoded, as its colon and slashes are part of a query value, and it is where
        // the mailed link must land.
        auto &backend = LocalBackend::instance();
        const hl::test::HttpReply reply = backend.request(
            "POST", QStringLiteral("/auth/v1/signup?redirect_to=app%3A%2F%2Fcom.orvendel%2Fwelcome"),
            QJsonDocument(body).toJson(QJsonDocument::Compact));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.json().object().contains(QStringLiteral("access_token")));

        const QUrl landing = follow(backend.lastLinkMailedTo(email));
        // The code is in the query, so the query is cut off before the address is compared.
        QCOMPARE(landing.toString(QUrl::RemoveQuery), QStringLiteral("app://com.orvendel/welcome"));
        const QString code = QUrlQuery(landing).queryItemValue(QStringLiteral("code"));
        QVERIFY(!code.isEmpty());
        // The code is exchanged for a session here. The address in the answer shows that the
        // session belongs to the account just signed up.
        const QJsonObject session = hl::test::waitFor(
            api().token(QStringLiteral("pkce"), QJsonObject{{QStringLiteral("auth_code"), code},
                                                            {QStringLiteral("code_verifier"), verifier}}));
        QCOMPARE(session.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
                 email);
    }

    // Signing up again answers as the first time, so nobody learns whether an address is taken; an
    // unconfirmed account gets a new link, a confirmed one nothing.
    void repeatedSignUpAnswersAlike()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString email = uniqueEmail();
        const auto first = hl::test::waitFor(client->signUp(email, password));
        // The account is still unconfirmed, so the same id comes back and a second mail is sent,
        // although the password differs.
        const auto again = hl::test::waitFor(client->signUp(email, QStringLiteral("other-password")));
        QVERIFY(!again.session);
        QCOMPARE(again.user->id(), first.user->id());
        QCOMPARE(LocalBackend::instance().mailsTo(email).size(), 2);

        follow(LocalBackend::instance().lastLinkMailedTo(email));
        // Now the account is confirmed. The answer has the same shape, but its id belongs to no
        // account the test knows, and the number of mails stays at 2.
        const auto confirmed = hl::test::waitFor(client->signUp(email, QStringLiteral("other-password")));
        QVERIFY(!confirmed.session);
        QVERIFY(confirmed.user);
        QVERIFY(confirmed.user->id() != first.user->id());
        QCOMPARE(LocalBackend::instance().mailsTo(email).size(), 2);
        // Neither later sign-up changed the password.
        hl::test::waitFor(client->signInWithPassword(email, password));
    }

    void profileRowComesFromTheSignUp()
    {
        auto &backend = LocalBackend::instance();
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString email = uniqueEmail();
        const QString id =
            hl::test::waitFor(client->signUp(email, password, named(QStringLiteral("junho")))).user->id();

        // Before the address is confirmed the account already has its profile.
        const QList<QStringList> profile = backend.sql(
            "select p.email, p.user_name, p.real_name, p.phone_number, p.avatar_url, p.is_online, "
            "s.message_lock_number::text, s.openai_api_key, s.anthropic_api_key, s.gemini_api_key, "
            "s.grok_api_key, s.openrouter_api_key from private.user_profiles p "
            "join private.user_secrets s using (id) where p.id = $1",
            {id});
        QCOMPARE(profile.size(), 1);
        // The values follow the order of the columns in the select. Only the address and the name
        // come from the sign-up, and the rest are what the database fills in: `f` is a false
        // boolean in PostgreSQL's text form, and the lock number reads as empty.
        QCOMPARE(profile.first(), (QStringList{email, "junho", "", "", "undefined", "f", "", "undefined",
                                               "undefined", "undefined", "undefined", "undefined"}));

        // The app's own insert of the row after signing in still goes through, and changes it.
        follow(backend.lastLinkMailedTo(email));
        // The insert below is made with the user's own token, and that exists only once the link
        // has been followed.
        const QString token =
            hl::test::waitFor(client->signInWithPassword(email, password)).session->accessToken();
        // `is_online` is true here and was false in the row the database made, so the final query
        // can tell whether the insert took effect.
        const QJsonObject row{
            {"id", id},          {"email", email},           {"user_name", "junho"},
            {"real_name", ""},   {"phone_number", ""},       {"avatar_url", "undefined"},
            {"is_online", true}, {"message_lock_number", 0}, {"openai_api_key", "undefined"}};
        const hl::test::HttpReply inserted =
            backend.request("POST", QStringLiteral("/rest/v1/users"),
                            QJsonDocument(row).toJson(QJsonDocument::Compact), token);
        QCOMPARE(inserted.status, 201);
        // A count of 1 shows that the insert changed the existing row and added none. Joined to
        // text, the boolean is spelled out as `true`, unlike the `f` of the column read above.
        QCOMPARE(backend.sqlValue("select count(*) || ' ' || bool_and(is_online) from private.user_profiles"),
                 QStringLiteral("1 true"));
    }

    void signUpWithoutANameLeavesTheProfileToTheApp()
    {
        hl::MemorySecretStore store;
        // The temporary client lives until the end of the whole statement, so it is still there
        // while waitFor() waits for the answer.
        hl::test::waitFor(makeClient(store)->signUp(uniqueEmail(), password));
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from private.user_profiles"),
                 QStringLiteral("0"));
    }

    // A name taken meanwhile: no account without its profile is left behind.
    void takenNameRefusesTheSignUp()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        // Takes the name. The second sign-up uses a fresh address, so the name is the only thing
        // the two have in common.
        hl::test::waitFor(client->signUp(uniqueEmail(), password, named(QStringLiteral("junho"))));
        const QString email = uniqueEmail();
        try {
            hl::test::waitFor(client->signUp(email, password, named(QStringLiteral("junho"))));
            QFAIL("the sign-up must fail");
        } catch (const AuthException &error) {
            // The clash arises while the database saves the account, so it reaches the client as a
            // general server error. Neither status nor code says that the name was the cause.
            QCOMPARE(error.status(), 500);
            QCOMPARE(error.code(), QStringLiteral("unexpected_failure"));
            QCOMPARE(error.message(), QStringLiteral("Database error saving new user"));
        }
        // The account must be gone along with the failed profile, and no mail may have been sent
        // for it. Otherwise the address would be blocked by an account nobody can use.
        QCOMPARE(
            LocalBackend::instance().sqlValue("select count(*) from auth.users where email = $1", {email}),
            QStringLiteral("0"));
        QVERIFY(LocalBackend::instance().mailsTo(email).isEmpty());
    }
};

HL_REGISTER_TEST(EmailConfirmationTest);
#include "tst_email_confirmation.moc"
