#include "backend/auth/auth_client.h"
#include "features/accounts/view_models/login_view_model.h"
#include "features/accounts/view_models/sign_up_view_model.h"
#include "signed_out_app.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/http_exchange.h"
#include "support/backend/local_backend.h"
#include "support/backend/stopped_backend.h"
#include "support/console_capture.h"
#include "support/llm_fakes/fake_http_server.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using hl::SignUpOutcome;
using hl::test::LocalBackend;

namespace {

using Answers = QMap<QString, QString>;

constexpr int signUpTimeoutMs = 20000;

// Submits the answers as the password step does, without its pause before the request, and waits for
// the outcome. Once for an app.
hl::AsyncValue<SignUpOutcome> signUp(SignedOutApp &app, const Answers &answers)
{
    app.providers().overrideWith(hl::signUpRequestDelayProvider,
                                 [](hl::Ref &) { return std::chrono::milliseconds(0); });
    app.providers().notifier(hl::signUpForm)->set(answers);
    hl::test::waitFor(app.providers().notifier(hl::signUpProvider)->signUp(), signUpTimeoutMs);
    return app.providers().read(hl::signUpProvider);
}

const Answers minji{{QStringLiteral("name"), QStringLiteral("민지")},
                    {QStringLiteral("email"), QStringLiteral("minji@example.com")},
                    {QStringLiteral("password"), QStringLiteral("password123")}};

QJsonObject storedMetadata(const QString &email)
{
    return QJsonDocument::fromJson(
               LocalBackend::instance()
                   .sqlValue(
                       QStringLiteral("select raw_user_meta_data::text from auth.users where email = $1"),
                       {email})
                   .toUtf8())
        .object();
}

// Whether the profile row of `email` exists and came with the auth user, in the same transaction:
// written by the database when the account was made, not by a later request of the client.
bool profileMadeWithTheAccount(const QString &email)
{
    return LocalBackend::instance().sqlValue(
               QStringLiteral(
                   "select p.xmin = u.xmin from private.user_profiles p join auth.users u using (id) "
                   "where u.email = $1"),
               {email}) == QStringLiteral("t");
}

// An auth service that answers every sign-up with `answer`, as a hosted project does when the address
// has to be confirmed first: the new user, and no session.
std::unique_ptr<hl::test::FakeHttpServer> authAnswering(const QJsonObject &answer)
{
    const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return std::make_unique<hl::test::FakeHttpServer>(
        [body](const hl::test::RecordedRequest &request, QTcpSocket *socket) {
            if (request.path == QLatin1String("/auth/v1/signup"))
                hl::test::FakeHttpServer::respond(socket, 200, "application/json", body);
            else
                hl::test::FakeHttpServer::respond(socket, 404, "application/json", "{}");
        });
}

} // namespace

class SignUpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }
    void cleanup() { LocalBackend::instance().requireEmailConfirmation(false); }

    // The backend signs the new account in at once: the outcome says so, and the profile row is there,
    // made by the database together with the account from the user name the sign-up sent.
    void signUpWithASessionSignsIn()
    {
        SignedOutApp app(LocalBackend::instance().url());
        hl::test::ConsoleCapture console;
        const hl::AsyncValue<SignUpOutcome> outcome = signUp(app, minji);

        QVERIFY2(!outcome.hasError(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value(), SignUpOutcome::SignedIn);
        QCOMPARE(app.client().auth().currentUser()->email(), QStringLiteral("minji@example.com"));
        // The database reads only the user name from the sign-up; nothing else is sent.
        QCOMPARE(storedMetadata(QStringLiteral("minji@example.com")),
                 QJsonObject({{QStringLiteral("user_name"), QStringLiteral("민지")}}));
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select user_name from public.users where email = 'minji@example.com'")),
                 QStringLiteral("민지"));
        QVERIFY(profileMadeWithTheAccount(QStringLiteral("minji@example.com")));
        // The client writes no profile row of its own any more.
        QVERIFY(console.lines().contains(QStringLiteral("Try.. create User...")));
        QVERIFY(!console.lines().contains(QStringLiteral("Try... Create Userprofile...")));
    }

    // A hosted project's default: the answer has the user but no session until the address is
    // confirmed. The outcome says so, and nobody is signed in.
    void signUpWithoutASessionAsksForConfirmation()
    {
        const QJsonObject user{
            {QStringLiteral("id"), QStringLiteral("0b7f6f0e-5a8f-4a57-9b53-0e4b7b2d51c1")},
            {QStringLiteral("aud"), QStringLiteral("authenticated")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("email"), QStringLiteral("minji@example.com")},
            {QStringLiteral("confirmation_sent_at"), QStringLiteral("2026-12-14T10:00:00Z")}};
        const auto auth = authAnswering(user);
        SignedOutApp app(auth->url());
        const hl::AsyncValue<SignUpOutcome> outcome = signUp(app, minji);

        QVERIFY2(!outcome.hasError(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value(), SignUpOutcome::ConfirmationRequired);
        QVERIFY(!app.client().auth().currentUser());
        QCOMPARE(auth->requests().size(), 1);
        const QJsonObject sent = auth->requests().first().json();
        QCOMPARE(sent.value(QStringLiteral("email")), QStringLiteral("minji@example.com"));
        QCOMPARE(sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("user_name")),
                 QStringLiteral("민지"));
    }

    // The same against the local backend with confirmation on: nobody is signed in and the sign-in is
    // refused until the mailed link is followed; then it goes through, and the profile is there.
    void signUpConfirmedByMailThenSignsIn()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.requireEmailConfirmation(true);
        SignedOutApp app(backend.url());
        const hl::AsyncValue<SignUpOutcome> outcome = signUp(app, minji);

        QVERIFY2(!outcome.hasError(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value(), SignUpOutcome::ConfirmationRequired);
        QVERIFY(!app.client().auth().currentUser());
        QVERIFY(profileMadeWithTheAccount(minji.value(QStringLiteral("email"))));
        auto *logIn = app.providers().notifier(hl::logInProvider);
        QVERIFY(hl::test::failureOf(
            logIn->logIn(minji.value(QStringLiteral("email")), minji.value(QStringLiteral("password")))));
        QVERIFY(!app.client().auth().currentUser());

        const QUrl link = backend.lastLinkMailedTo(minji.value(QStringLiteral("email")));
        QVERIFY(link.isValid());
        QCOMPARE(hl::test::exchange(backend.network(), "GET", link).status, 303);

        const hl::backend::User user = hl::test::waitFor(
            logIn->logIn(minji.value(QStringLiteral("email")), minji.value(QStringLiteral("password"))));
        QCOMPARE(user.email(), minji.value(QStringLiteral("email")));
        QCOMPARE(app.client().auth().currentUser()->id(), user.id());
    }

    void signUpAnsweredWithoutAUserFails()
    {
        const auto auth = authAnswering(QJsonObject{});
        SignedOutApp app(auth->url());
        hl::test::ConsoleCapture console;
        const hl::AsyncValue<SignUpOutcome> outcome = signUp(app, minji);

        QVERIFY(outcome.hasError());
        QVERIFY(!app.client().auth().currentUser());
        QCOMPARE(console.lines().filter(QStringLiteral("Sign Up Error: ")).size(), 1);
    }

    void userNameCheckIsExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::addRow("the same text") << QStringLiteral("minji") << true;
        QTest::addRow("another case") << QStringLiteral("Minji") << false;
        QTest::addRow("a trailing blank is kept") << QStringLiteral("minji ") << false;
        QTest::addRow("a pattern is not a pattern") << QStringLiteral("min%") << false;
    }

    // Asked while nobody is signed in, as the wizard does.
    void userNameCheckIsExact()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QString id = LocalBackend::instance().createUser(QStringLiteral("minji@example.com"));
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.users (id, email, user_name) values ($1, 'minji@example.com', "
                           "'minji')"),
            {id});
        SignedOutApp app(LocalBackend::instance().url());
        QCOMPARE(hl::test::waitFor(app.providers().notifier(hl::signUpProvider)->isUserNameTaken(name)),
                 taken);
    }

    void userNameCheckFailsWithoutABackend()
    {
        SignedOutApp app(LocalBackend::instance().url());
        hl::test::StoppedBackend stopped;
        const auto failure = hl::test::failureOf(
            app.providers().notifier(hl::signUpProvider)->isUserNameTaken(QStringLiteral("minji")));
        QVERIFY(failure);
        QVERIFY(failure->isNetworkFailure());
    }
};

HL_REGISTER_TEST(SignUpTest);
#include "tst_sign_up.moc"
