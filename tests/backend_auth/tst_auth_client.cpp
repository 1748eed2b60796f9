/*
 * Runs the auth client against the local backend's auth service and checks the events it
 * announces, the session it holds and what it leaves in the secret store. One client over one
 * store stands for a run of the app: two clients over the same store are two runs sharing a login,
 * and a separate store keeps an account's set-up or a second login apart. Asynchronous calls are
 * waited for before the next step, so the event order can be compared exactly. The server's side
 * is checked with the raw API, SQL and mailed links, which leave the client under test untouched.
 */
#include "backend/auth/auth_api.h"
#include "backend/auth/auth_client.h"
#include "backend/auth/auth_exception.h"
#include "base/secrets/memory_secret_store.h"
#include "local_auth_test.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "unsigned_token.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using hl::backend::AuthChangeEvent;
using hl::backend::AuthClient;
using hl::backend::AuthException;
using hl::backend::AuthState;
using hl::backend::Session;
using hl::test::LocalBackend;

namespace {

// Given to the reset request, and compared in passwordResetRoad with the address the mailed link
// leads to once its query is removed.
const QString resetRedirect = QStringLiteral("app://com.orvendel/reset-password");

// Every auth-state event a client announces, by name.
class EventLog
{
public:
    // Recording starts here, with no replay of earlier events: a test that cares only about what
    // follows a sign-up creates its log after the sign-up.
    explicit EventLog(AuthClient &client)
    {
        QObject::connect(&client, &AuthClient::authStateChanged, &m_receiver,
                         [this](const AuthState &state) { m_states.push_back(state); });
    }

    // In order of arrival, so one comparison with a list shows which events came, how often and in
    // what order.
    QStringList names() const
    {
        QStringList names;
        for (const AuthState &state : m_states)
            names << hl::backend::authChangeEventName(state.event);
        return names;
    }
    // Needs at least one recorded event, as last() does: front() and back() of an empty vector are
    // undefined. The tests compare names() first, which ends the test if the log is empty.
    const AuthState &first() const { return m_states.front(); }
    const AuthState &last() const { return m_states.back(); }

private:
    // Context object of the connection. When the log is destroyed the connection goes with it, so
    // a client that lives longer no longer calls a lambda holding a dangling `this`. As a QObject
    // it also keeps the log from being copied, which that captured pointer could not survive.
    QObject m_receiver;
    std::vector<AuthState> m_states;
};

// A stored session whose access token lapses `secondsLeft` from now: what a run of the app finds
// after being closed for a while. The refresh token stays the real one.
void storeSessionExpiringIn(hl::SecretStore &store, const Session &session, qint64 secondsLeft)
{
    // Starting from the real session keeps the user and the refresh token the server knows; only
    // the two fields below are replaced.
    QJsonObject json = session.toJson();
    json.insert(QStringLiteral("access_token"),
                unsignedTokenExpiringAt(QDateTime::currentSecsSinceEpoch() + secondsLeft));
    // Never below 1, even for a lapsed token. With secondsLeft = -30 the token says it ended 30
    // seconds ago while expires_in says 1; with 4 both say 4. The lapse is therefore told by the
    // token, not by this field.
    json.insert(QStringLiteral("expires_in"), qMax<qint64>(secondsLeft, 1));
    // Waits until the write is done, so a client created next finds this session and not the one
    // before it.
    hl::test::waitFor(store.write(AuthClient::sessionKey,
                                  QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact))));
}

std::optional<Session> storedSession(hl::SecretStore &store)
{
    // Empty when nothing is stored under the key. Otherwise the session is rebuilt from the stored
    // text itself, so a comparison with it shows what the next run would load, not what the client
    // holds in memory.
    const std::optional<QString> text = hl::test::waitFor(store.read(AuthClient::sessionKey));
    if (!text)
        return std::nullopt;
    return Session::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
}

} // namespace

// Qt Test runs the private slots as tests, takes a slot ending in _data as the table for its
// namesake, and treats init specially. Helpers belong in the plain private section at the end,
// where they are not run as tests.
class AuthClientTest : public LocalAuthTest
{
    Q_OBJECT
private Q_SLOTS:
    // Called before each test function and again before each row of a table, so rows do not build
    // on one another's accounts or mails.
    void init() { LocalBackend::instance().reset(); }

    // Takes one account through sign-up, sign-out and sign-in with a single client and store, and
    // checks that both logins give the same user id.
    void signUpThenSignIn()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        EventLog log(*client);
        const QString email = uniqueEmail();

        const auto signedUp = hl::test::waitFor(client->signUp(email, QStringLiteral("first-password")));
        // Sign-up signs in at once: the session is there without a confirmation mail being
        // followed.
        QVERIFY(signedUp.session);
        QCOMPARE(signedUp.user->email(), email);
        QCOMPARE(client->currentUser()->id(), signedUp.user->id());
        hl::test::waitFor(client->signOut());
        QCOMPARE(client->accessToken(), QString());

        const auto signedIn =
            hl::test::waitFor(client->signInWithPassword(email, QStringLiteral("first-password")));
        QCOMPARE(signedIn.user->id(), signedUp.user->id());
        QVERIFY(!client->accessToken().isEmpty());
        // Compared with the second login's token, so a store still holding the sign-up's session
        // would fail here.
        QCOMPARE(storedSession(store)->refreshToken(), signedIn.session->refreshToken());
        // The log was attached before the sign-up, so this is the whole history: sign-up announces
        // the same event as sign-in, and nothing else comes in between.
        QCOMPARE(log.names(), QStringList({QStringLiteral("signedIn"), QStringLiteral("signedOut"),
                                           QStringLiteral("signedIn")}));
    }

    // The email column holds markers that the test replaces, because the real addresses are made
    // anew for each row: "existing" is the registered address, "existing in capitals" the same one
    // in upper case, and an empty string a fresh address. Other text is sent as it stands.
    void refusedRequestGivesClearErrorAndWritesNothing_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        const QString invalid = QStringLiteral("Invalid login credentials");
        QTest::addRow("wrong password")
            << false << QStringLiteral("existing") << QStringLiteral("wrong-password") << 400
            << QStringLiteral("invalid_credentials") << invalid;
        // Same status, code and message as for a wrong password, so the answer does not tell
        // whether an address is registered.
        QTest::addRow("unknown address") << false << QString() << QStringLiteral("first-password") << 400
                                         << QStringLiteral("invalid_credentials") << invalid;
        QTest::addRow("address already registered")
            << true << QStringLiteral("existing") << QStringLiteral("another-password") << 422
            << QStringLiteral("user_already_exists") << QStringLiteral("User already registered");
        QTest::addRow("same address in capitals")
            << true << QStringLiteral("existing in capitals") << QStringLiteral("another-password") << 422
            << QStringLiteral("user_already_exists") << QStringLiteral("User already registered");
        QTest::addRow("password too short")
            << true << QString() << QStringLiteral("12345") << 422 << QStringLiteral("weak_password")
            << QStringLiteral("Password should be at least 6 characters.");
        const QString tooLong = QStringLiteral("Password cannot be longer than 72 characters");
        // One byte over the limit: 'P' takes one byte in UTF-8, so 73 characters are 73 bytes.
        QTest::addRow("password of 73 bytes")
            << true << QString() << QString(73, u'P') << 422 << QStringLiteral("weak_password") << tooLong;
        // The limit counts bytes, although the message speaks of characters: each syllable takes 3
        // bytes in UTF-8, so 25 of them make 75 and are refused, while 24 would make exactly 72.
        QTest::addRow("password of 25 hangul syllables, 75 bytes")
            << true << QString() << QString(25, QChar(0xBE44)) << 422 << QStringLiteral("weak_password")
            << tooLong;
        QTest::addRow("not an address")
            << true << QStringLiteral("not-an-address") << QStringLiteral("first-password") << 400
            << QStringLiteral("validation_failed")
            << QStringLiteral("Unable to validate email address: invalid format");
    }
    // Registers one account, sends the row's request from a second client and compares the whole
    // error. Afterwards the second client must look as if nothing had been asked: no event, no
    // session, nothing stored.
    void refusedRequestGivesClearErrorAndWritesNothing()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);

        const QString existing = uniqueEmail();
        {
            // A store of its own, so the session of this sign-up cannot be mistaken for something
            // the refused request wrote.
            hl::MemorySecretStore elsewhere;
            hl::test::waitFor(makeClient(elsewhere)->signUp(existing, QStringLiteral("first-password")));
        }
        if (email == QLatin1String("existing"))
            email = existing;
        else if (email == QLatin1String("existing in capitals"))
            email = existing.toUpper();
        else if (email.isEmpty())
            email = uniqueEmail();

        hl::MemorySecretStore store;
        auto client = makeClient(store);
        EventLog log(*client);
        try {
            if (signUp)
                hl::test::waitFor(client->signUp(email, password));
            else
                hl::test::waitFor(client->signInWithPassword(email, password));
            // QFAIL returns from the test rather than throwing, so the catch block below does not
            // swallow it.
            QFAIL("the request should have been refused");
        } catch (const AuthException &error) {
            QCOMPARE(error.status(), status);
            QCOMPARE(error.code(), code);
            QCOMPARE(error.message(), message);
            // Sending the same request again would be refused again.
            // unreachableServiceKeepsTheSession checks the opposite case, where no answer came.
            QVERIFY(!error.isRetryable());
        }
        QVERIFY(log.names().isEmpty());
        QVERIFY(!client->currentSession());
        QVERIFY(!store.contains(AuthClient::sessionKey));
    }

    // The password hash reads 72 bytes: a longer password would be cut, and another password with the
    // same first 72 bytes would sign in.
    void passwordsAreNeverCut()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString email = uniqueEmail();
        // Exactly 72 bytes, the longest password accepted; whatever is appended to it lies past
        // what the hash reads.
        const QString head(72, u'P');
        QVERIFY_THROWS_EXCEPTION(AuthException,
                                 hl::test::waitFor(client->signUp(email, head + QStringLiteral("tail-one"))));
        // Asks the database itself that the refusal left no account behind. The sign-up below uses
        // the same address and would fail if it had.
        QCOMPARE(
            LocalBackend::instance().sqlValue("select count(*) from auth.users where email = $1", {email}),
            QStringLiteral("0"));

        hl::test::waitFor(client->signUp(email, head));
        hl::test::waitFor(client->signOut());
        try {
            // Shares all 72 bytes with the real password, so a service that cut its input before
            // comparing would let it in.
            hl::test::waitFor(client->signInWithPassword(email, head + QStringLiteral("something-else")));
            QFAIL("a longer password must not sign in");
        } catch (const AuthException &error) {
            QCOMPARE(error.code(), QStringLiteral("invalid_credentials"));
        }
        // Shows that the exact password works, and gives the client the session that the password
        // change below needs.
        hl::test::waitFor(client->signInWithPassword(email, head));

        try {
            // 72 + 1 = 73 bytes: the limit must hold for a change of password as well as for a
            // sign-up.
            hl::test::waitFor(client->updateUser({.password = head + u'Q'}));
            QFAIL("a new password of 73 bytes must be refused");
        } catch (const AuthException &error) {
            QCOMPARE(error.status(), 422);
            QCOMPARE(error.code(), QStringLiteral("weak_password"));
        }
        hl::test::waitFor(client->signOut());
        // The refused change left the old password in force.
        hl::test::waitFor(client->signInWithPassword(email, head));
    }

    void oversizedBodyIsRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addRow("sign-up") << QByteArray("POST") << QStringLiteral("/auth/v1/signup");
        QTest::addRow("password sign-in")
            << QByteArray("POST") << QStringLiteral("/auth/v1/token?grant_type=password");
        QTest::addRow("password change") << QByteArray("PUT") << QStringLiteral("/auth/v1/user");
    }
    // Sends the body with a raw request, so the answer is the server's own and no check in the
    // client can step in first.
    void oversizedBodyIsRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        auto &backend = LocalBackend::instance();
        const QString email = uniqueEmail();
        // 10 << 20 is 10,485,760 characters of password, so with the JSON around it the body comes
        // to a little more than 10 MiB.
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("email"), email},
                                      {QStringLiteral("password"), QString(10 << 20, u'P')}})
                .toJson(QJsonDocument::Compact);
        // The token belongs to another, freshly made account. The password change needs one to
        // count as signed in, and the address in the body stays unregistered, so the count below
        // must be 0 in all three rows.
        const hl::test::HttpReply reply =
            backend.request(method, path, body, signedUpSession().accessToken());
        QCOMPARE(reply.status, 413);
        // Even this refusal must be JSON with an error code, not a bare status or an HTML page.
        QVERIFY(!reply.json().object().value(QStringLiteral("code")).toString().isEmpty());
        QCOMPARE(backend.sqlValue("select count(*) from auth.users where email = $1", {email}),
                 QStringLiteral("0"));
    }

    // Follows three generations of tokens: the first is spent by the first refresh and shown to
    // the server again, the second must survive that, and the third must still belong to the same
    // user.
    void refreshRotatesTheRefreshToken()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const Session first =
            *hl::test::waitFor(client->signUp(uniqueEmail(), QStringLiteral("first-password"))).session;
        // Attached after the sign-up, so the list below holds the refresh alone.
        EventLog log(*client);

        const Session second = hl::test::waitFor(client->refreshSession());
        QVERIFY(second.refreshToken() != first.refreshToken());
        QCOMPARE(log.names(), QStringList{QStringLiteral("tokenRefreshed")});
        // The new token has to reach the store too: with the spent one there, the next run would
        // start with a token the server refuses.
        QCOMPARE(storedSession(store)->refreshToken(), second.refreshToken());

        try {
            // Goes through the raw API, because the client would send its current token and not
            // the spent one.
            hl::test::waitFor(
                api().token(QStringLiteral("refresh_token"),
                            QJsonObject{{QStringLiteral("refresh_token"), first.refreshToken()}}));
            QFAIL("a spent refresh token must be refused");
        } catch (const AuthException &error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(error.code(), QStringLiteral("refresh_token_already_used"));
        }
        // Showing the spent token again changed nothing: the session goes on.
        const Session third = hl::test::waitFor(client->refreshSession());
        QCOMPARE(hl::test::waitFor(api().user(third.accessToken())).value(QStringLiteral("id")).toString(),
                 first.user().id());
    }

    // The stored token has 4 seconds left, which is still valid at start-up but soon due. Nothing
    // here calls refreshSession, so the second event can only come from the client's own schedule.
    void scheduledRefreshRunsBeforeExpiry()
    {
        hl::MemorySecretStore store;
        const Session session = signedUpSession();
        storeSessionExpiringIn(store, session, 4);

        auto client = makeClient(store);
        EventLog log(*client);
        QStringList tokens;
        connect(client.get(), &AuthClient::accessTokenChanged, this,
                [&tokens](const QString &token) { tokens << token; });
        hl::test::waitFor(client->initialize());
        QCOMPARE(log.names(), QStringList{QStringLiteral("initialSession")});

        // Keeps the event loop running while it waits, which the client's timer and network
        // replies need. The 30 seconds are an upper limit; the wait ends as soon as the second
        // event is there.
        QTRY_COMPARE_WITH_TIMEOUT(log.names().size(), 2, 30000);
        QCOMPARE(log.names().last(), QStringLiteral("tokenRefreshed"));
        // The separate token signal must have delivered the token the client now uses, since its
        // listeners do not look at the session.
        QCOMPARE(tokens.last(), client->accessToken());
        // The stored token was made up by the test, so an accepted one shows that a real refresh
        // took place.
        QCOMPARE(hl::test::waitFor(api().user(client->accessToken())).value(QStringLiteral("id")).toString(),
                 session.user().id());
    }

    // All four rows expect initialSession alone. A refresh during start-up is not announced as
    // tokenRefreshed, nor a refused one as signedOut: listeners hear one event, with or without a
    // session.
    void sessionIsRestoredByTheNextRun_data()
    {
        QTest::addColumn<QString>("whileClosed");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("signedInAfter");

        const QString initial = QStringLiteral("initialSession");
        QTest::addRow("still valid") << QStringLiteral("nothing") << QStringList{initial} << true;
        QTest::addRow("nothing stored") << QStringLiteral("signed out") << QStringList{initial} << false;
        // Refreshed before it is announced: its token would be refused.
        QTest::addRow("expired") << QStringLiteral("expired") << QStringList{initial} << true;
        // With its session deleted on the server the refresh token is worthless too, so the run
        // has to start signed out.
        QTest::addRow("expired and revoked") << QStringLiteral("expired and revoked") << QStringList{initial}
                                             << false;
    }
    void sessionIsRestoredByTheNextRun()
    {
        QFETCH(QString, whileClosed);
        QFETCH(QStringList, events);
        QFETCH(bool, signedInAfter);

        hl::MemorySecretStore store;
        auto firstRun = makeClient(store);
        const Session session =
            *hl::test::waitFor(firstRun->signUp(uniqueEmail(), QStringLiteral("first-password"))).session;
        if (whileClosed == QLatin1String("signed out"))
            hl::test::waitFor(firstRun->signOut());
        // The first client goes before the store is rewritten, so it cannot refresh or save over
        // the session put there next.
        firstRun.reset();
        // Matches both "expired" and "expired and revoked"; the token then lapsed 30 seconds ago.
        if (whileClosed.startsWith(QLatin1String("expired")))
            storeSessionExpiringIn(store, session, -30);
        if (whileClosed == QLatin1String("expired and revoked"))
            LocalBackend::instance().sql(QStringLiteral("delete from auth.sessions where user_id = $1::uuid"),
                                         {session.user().id()});

        auto nextRun = makeClient(store);
        EventLog log(*nextRun);
        hl::test::waitFor(nextRun->initialize());

        QCOMPARE(log.names(), events);
        // The announced state, the client and the store must agree. In the revoked row this means
        // the useless session is also removed from the store, so later runs do not try it again.
        QCOMPARE(log.first().session.has_value(), signedInAfter);
        QCOMPARE(nextRun->currentSession().has_value(), signedInAfter);
        QCOMPARE(store.contains(AuthClient::sessionKey), signedInAfter);
        if (signedInAfter) {
            // The session the pages first hear of is one the server takes.
            QCOMPARE(hl::test::waitFor(api().user(log.first().session->accessToken()))
                         .value(QStringLiteral("id"))
                         .toString(),
                     session.user().id());
            QCOMPARE(nextRun->currentUser()->id(), session.user().id());
            QCOMPARE(
                hl::test::waitFor(api().user(nextRun->accessToken())).value(QStringLiteral("id")).toString(),
                session.user().id());
        }
    }

    // Listening starts after the sign-up, yet the first state delivered is that sign-up's: the
    // stream opens with the latest state and then goes on with new ones.
    void lateListenerGetsTheLatestStateFirst()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString userId =
            hl::test::waitFor(client->signUp(uniqueEmail(), QStringLiteral("first-password"))).user->id();

        // A QCoro task starts running when it is called, so the collector is already listening
        // when the refresh below happens. Waiting for it first would hang, as its second state
        // comes only from that refresh.
        auto listened = collect(client->authStateChanges(), 2);
        hl::test::waitFor(client->refreshSession());
        const std::vector<AuthState> states = hl::test::waitFor(std::move(listened));

        QCOMPARE(states.size(), size_t(2));
        QCOMPARE(states[0].event, AuthChangeEvent::SignedIn);
        QCOMPARE(states[0].user()->id(), userId);
        QCOMPARE(states[1].event, AuthChangeEvent::TokenRefreshed);
    }

    void refusedRefreshSignsOutUnlessAnotherRunRefreshed_data()
    {
        QTest::addColumn<bool>("anotherRunRefreshed");
        QTest::addRow("token spent elsewhere") << false;
        QTest::addRow("another run of the app refreshed first") << true;
    }
    // Both runs load the same refresh token, which is then spent behind the second run's back.
    // What decides the outcome is whether the replacement is in the shared store: the first run
    // saves it there, while the raw API call leaves the store with the spent one.
    void refusedRefreshSignsOutUnlessAnotherRunRefreshed()
    {
        QFETCH(bool, anotherRunRefreshed);
        hl::MemorySecretStore store;
        auto firstRun = makeClient(store);
        const Session original =
            *hl::test::waitFor(firstRun->signUp(uniqueEmail(), QStringLiteral("first-password"))).session;
        auto secondRun = makeClient(store);
        // Has to come before the token is spent, so that the second run holds the old one in
        // memory.
        hl::test::waitFor(secondRun->initialize());
        EventLog log(*secondRun);

        if (anotherRunRefreshed)
            hl::test::waitFor(firstRun->refreshSession());
        else
            hl::test::waitFor(
                api().token(QStringLiteral("refresh_token"),
                            QJsonObject{{QStringLiteral("refresh_token"), original.refreshToken()}}));

        if (anotherRunRefreshed) {
            const Session adopted = hl::test::waitFor(secondRun->refreshSession());
            // Equal to the first run's token, so the second run took over the stored session and
            // did not rotate the token once more, which would have left the first run with a spent
            // one.
            QCOMPARE(adopted.refreshToken(), firstRun->currentSession()->refreshToken());
            QCOMPARE(log.names(), QStringList{QStringLiteral("tokenRefreshed")});
        } else {
            // No newer session to take over: the caller gets the error, and the session is dropped
            // from memory and store because it cannot be renewed.
            QVERIFY_THROWS_EXCEPTION(AuthException, hl::test::waitFor(secondRun->refreshSession()));
            QCOMPARE(log.names(), QStringList{QStringLiteral("signedOut")});
            QVERIFY(!secondRun->currentSession());
            QVERIFY(!store.contains(AuthClient::sessionKey));
        }
    }

    // Sets a missing answer apart from a refusal. Being offline says nothing about the session, so
    // it must stay in memory and in the store, with no signedOut event, even though its token has
    // lapsed.
    void unreachableServiceKeepsTheSession()
    {
        hl::MemorySecretStore store;
        // Already lapsed by 30 seconds, so start-up has to try a refresh; a valid token would not
        // touch the network.
        storeSessionExpiringIn(store, signedUpSession(), -30);

        // Nothing listens on port 1: the refresh at start-up gets no answer.
        AuthClient client(&m_network, QUrl(QStringLiteral("http://127.0.0.1:1")),
                          LocalBackend::instance().anonKey(), &store);
        EventLog log(client);
        // Must end normally although the refresh fails: an exception here would end the test.
        hl::test::waitFor(client.initialize());

        QCOMPARE(log.names(), QStringList{QStringLiteral("initialSession")});
        QVERIFY(client.currentSession());
        QVERIFY(store.contains(AuthClient::sessionKey));
        try {
            hl::test::waitFor(client.refreshSession());
            QFAIL("the refresh should have failed");
        } catch (const AuthException &error) {
            // Tells the caller that trying again later may work, unlike the refusals in the tables
            // above.
            QVERIFY(error.isRetryable());
        }
        QVERIFY(client.currentSession());
        QCOMPARE(log.names(), QStringList{QStringLiteral("initialSession")});
    }

    // Walks the whole reset: request, mail, redirect, code exchange in a new run, new password. It
    // ends by checking that the old password and the used link no longer work.
    void passwordResetRoad()
    {
        hl::MemorySecretStore appStore;
        auto firstRun = makeClient(appStore);
        const QString email = uniqueEmail();
        hl::test::waitFor(firstRun->signUp(email, QStringLiteral("old-password")));
        // Signed out first, so the session that later allows the password change can come only
        // from the code.
        hl::test::waitFor(firstRun->signOut());
        // Leaves a code verifier in appStore. The code in the link can be exchanged only together
        // with it, which is why the second run must share this store.
        hl::test::waitFor(firstRun->resetPasswordForEmail(email, resetRedirect));

        const QUrl link = LocalBackend::instance().lastLinkMailedTo(email);
        QCOMPARE(link.path(), QStringLiteral("/auth/v1/verify"));
        const QUrl deepLink = follow(link);
        QCOMPARE(deepLink.toString(QUrl::RemoveQuery), resetRedirect);
        const QString code = QUrlQuery(deepLink).queryItemValue(QStringLiteral("code"));
        QVERIFY(!code.isEmpty());

        // The link starts another run of the app, which shares the secret store.
        auto secondRun = makeClient(appStore);
        EventLog log(*secondRun);
        hl::test::waitFor(secondRun->initialize());
        // After initialize(), so the recovery is the second event and replaces the signed-out
        // initial state.
        hl::test::waitFor(secondRun->exchangeCodeForSession(code));
        QCOMPARE(secondRun->currentUser()->email(), email);
        // The recovery session is enough; the old password is not asked for.
        hl::test::waitFor(secondRun->updateUser({.password = QStringLiteral("new-password")}));
        QCOMPARE(log.names(),
                 QStringList({QStringLiteral("initialSession"), QStringLiteral("passwordRecovery"),
                              QStringLiteral("userUpdated")}));

        // A separate store, so these logins test the server's password and leave the second run's
        // session alone.
        hl::MemorySecretStore elsewhere;
        auto other = makeClient(elsewhere);
        hl::test::waitFor(other->signInWithPassword(email, QStringLiteral("new-password")));
        try {
            hl::test::waitFor(other->signInWithPassword(email, QStringLiteral("old-password")));
            QFAIL("the old password must no longer work");
        } catch (const AuthException &error) {
            QCOMPARE(error.code(), QStringLiteral("invalid_credentials"));
        }

        // The link worked once.
        const QUrl again = follow(link);
        // A used link still redirects, but with an error in the query instead of a code. Without a
        // redirect follow() would give an empty address and this comparison would fail.
        QCOMPARE(QUrlQuery(again).queryItemValue(QStringLiteral("error_code")),
                 QStringLiteral("otp_expired"));
    }

    // A verifier and a mailed code form a pair. If the refused second request replaced the stored
    // verifier, the code from the first mail could no longer be exchanged.
    void failedResetRequestKeepsTheEarlierLinkWorking()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const QString email = uniqueEmail();
        hl::test::waitFor(client->signUp(email, QStringLiteral("old-password")));
        hl::test::waitFor(client->resetPasswordForEmail(email, resetRedirect));
        const std::optional<QString> verifier = hl::test::waitFor(store.read(AuthClient::codeVerifierKey));
        QVERIFY(verifier);

        QVERIFY_THROWS_EXCEPTION(AuthException, hl::test::waitFor(client->resetPasswordForEmail(
                                                    QStringLiteral("not-an-address"), resetRedirect)));
        // Compares the value and not just its presence, since a new verifier under the same key
        // would break the link just as a missing one would.
        QCOMPARE(hl::test::waitFor(store.read(AuthClient::codeVerifierKey)), verifier);

        const QUrl deepLink = follow(LocalBackend::instance().lastLinkMailedTo(email));
        hl::test::waitFor(
            client->exchangeCodeForSession(QUrlQuery(deepLink).queryItemValue(QStringLiteral("code"))));
        QCOMPARE(client->latestState()->event, AuthChangeEvent::PasswordRecovery);
    }

    void resetForUnknownAddressLooksTheSameAndMailsNothing()
    {
        hl::MemorySecretStore store;
        const QString email = uniqueEmail();
        // An error would throw here and fail the test, so getting past this line shows that the
        // caller is told nothing about the address being unknown.
        hl::test::waitFor(makeClient(store)->resetPasswordForEmail(email, resetRedirect));
        QVERIFY(LocalBackend::instance().mailsTo(email).isEmpty());
    }

    void refusedWithoutLocalState_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("code");
        QTest::addRow("password change while signed out")
            << QStringLiteral("updateUser") << QStringLiteral("session_missing");
        QTest::addRow("code exchange without a reset request")
            << QStringLiteral("exchange") << QStringLiteral("code_verifier_missing");
    }
    // The client is new and its store empty, so there is neither a session nor a verifier. Each
    // call must name what is missing, in a code the app can act on and with a message to show.
    void refusedWithoutLocalState()
    {
        QFETCH(QString, operation);
        QFETCH(QString, code);
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        try {
            if (operation == QLatin1String("updateUser"))
                hl::test::waitFor(client->updateUser({.password = QStringLiteral("new-password")}));
            else
                hl::test::waitFor(client->exchangeCodeForSession(QStringLiteral("some-code")));
            QFAIL("the call should have been refused");
        } catch (const AuthException &error) {
            QCOMPARE(error.code(), code);
            QVERIFY(!error.message().isEmpty());
        }
    }

    // Signing out has to reach the server as well: both tokens are copied beforehand and tried
    // through the raw API afterwards.
    void signOutRevokesTheSession()
    {
        hl::MemorySecretStore store;
        auto client = makeClient(store);
        const Session session =
            *hl::test::waitFor(client->signUp(uniqueEmail(), QStringLiteral("first-password"))).session;
        EventLog log(*client);

        hl::test::waitFor(client->signOut());
        QCOMPARE(log.names(), QStringList{QStringLiteral("signedOut")});
        QVERIFY(!log.last().session);
        QVERIFY(!store.contains(AuthClient::sessionKey));

        try {
            hl::test::waitFor(
                api().token(QStringLiteral("refresh_token"),
                            QJsonObject{{QStringLiteral("refresh_token"), session.refreshToken()}}));
            QFAIL("the refresh token must be revoked");
        } catch (const AuthException &error) {
            // Another code than for a spent token, which gives refresh_token_already_used: here
            // the token is gone together with its session.
            QCOMPARE(error.code(), QStringLiteral("refresh_token_not_found"));
        }
        try {
            // The token has not lapsed yet; it is refused because the auth service looks up the
            // session it names.
            hl::test::waitFor(api().user(session.accessToken()));
            QFAIL("the access token's session must be gone");
        } catch (const AuthException &error) {
            QCOMPARE(error.status(), 403);
            QCOMPARE(error.code(), QStringLiteral("session_not_found"));
        }
    }

    // One lapsed token, two services, two answers: the data API says 401 and the auth service 403,
    // so code that reacts to a lapsed token cannot rely on 401 alone.
    void expiredAccessTokenIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addRow("rest") << QStringLiteral("/rest/v1/user_follows?select=*") << 401;
        QTest::addRow("auth user") << QStringLiteral("/auth/v1/user") << 403;
    }
    void expiredAccessTokenIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const Session session = signedUpSession();
        auto &backend = LocalBackend::instance();
        // Minted for a real account with an end 60 seconds in the past, so the lapse is what sets
        // it apart, not an unknown user.
        const QString expired = backend.mintToken(session.user().id(), session.user().email(), -60);
        QCOMPARE(backend.request("GET", path, {}, expired).status, status);
    }

private:
    // A new account's session for tests that need valid tokens but no client. The client and its
    // store are gone on return, but nobody signed out, so the tokens still work on the server.
    Session signedUpSession()
    {
        hl::MemorySecretStore elsewhere;
        return *hl::test::waitFor(
                    makeClient(elsewhere)->signUp(uniqueEmail(), QStringLiteral("first-password")))
                    .session;
    }

    // Gathers the first `count` states, or fewer if the stream ends early. The generator is taken
    // by value so that it lives in the coroutine's own frame; a reference could dangle while the
    // coroutine is suspended.
    static QCoro::Task<std::vector<AuthState>> collect(QCoro::AsyncGenerator<AuthState> states, size_t count)
    {
        std::vector<AuthState> collected;
        auto next = co_await states.begin();
        while (next != states.end()) {
            collected.push_back(*next);
            // Leaves before asking for another state: with count = 2, a third request would wait
            // for an event that may never come, and the task would not finish.
            if (collected.size() == count)
                break;
            co_await ++next;
        }
        co_return collected;
    }
};

HL_REGISTER_TEST(AuthClientTest);
#include "tst_auth_client.moc"
