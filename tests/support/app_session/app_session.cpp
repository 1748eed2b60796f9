/*
 * Runs a backend client for a test over the shared test providers, from start to teardown. Every
 * way of making a session ends in the constructor that takes a URL and a store; they differ in
 * where the client connects and what the store already holds. Two free functions prepare what a
 * session needs from outside: an account with its profile row, and the app link behind a mailed
 * password reset.
 */
#include "support/app_session/app_session.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/file_secret_store.h"
#include "base/secrets/memory_secret_store.h"
#include "base/state/provider_container.h"
#include "support/async_wait.h"
#include "support/backend/http_exchange.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QVariantList>

namespace hl::test {

namespace {

// Without a path the session lives in memory and ends with the store; with one, a later AppSession
// on the same file can find it again.
std::unique_ptr<SecretStore> secretStore(const QString &secretFile)
{
    if (secretFile.isEmpty())
        return std::make_unique<MemorySecretStore>();
    return std::make_unique<FileSecretStore>(secretFile);
}

} // namespace

AppSession::AppSession(const QString &secretFile)
    : AppSession(LocalBackend::instance().url(), secretStore(secretFile))
{
}

AppSession::AppSession(const QUrl &url, std::unique_ptr<SecretStore> store)
    : m_client(std::make_unique<backend::SupabaseClient>(url, LocalBackend::instance().anonKey(),
                                                         std::move(store)))
{
    // The container is pointed at the client before initialize(), so whatever is built from it
    // during start-up already gets this client.
    useBackendClient(providers(), *m_client);
    hl::test::waitFor(m_client->auth().initialize());
}

std::unique_ptr<AppSession> AppSession::signedInUnreachable(const QString &email, const QString &password)
{
    auto &backend = LocalBackend::instance();
    // A throwaway client signs in at the real backend, only to obtain a genuine session for the
    // store.
    backend::SupabaseClient signer(backend.url(), backend.anonKey(), std::make_unique<MemorySecretStore>());
    hl::test::waitFor(signer.auth().initialize());
    hl::test::waitFor(signer.auth().signInWithPassword(email, password));
    // The session a earlier run kept; the client finds it when it starts.
    auto store = std::make_unique<MemorySecretStore>();
    const QByteArray session =
        QJsonDocument(signer.auth().currentSession()->toJson()).toJson(QJsonDocument::Compact);
    // The session must be in the store before the AppSession is made, because its constructor
    // already runs initialize().
    hl::test::waitFor(store->write(backend::AuthClient::sessionKey, QString::fromUtf8(session)));
    // Nothing listens on port 1.
    return std::unique_ptr<AppSession>(
        new AppSession(QUrl(QStringLiteral("http://127.0.0.1:1")), std::move(store)));
}

std::unique_ptr<AppSession> AppSession::at(const QUrl &backend)
{
    return std::unique_ptr<AppSession>(new AppSession(backend, std::make_unique<MemorySecretStore>()));
}

AppSession::~AppSession()
{
    // Nothing built over this client outlives it: the next use of the container makes a fresh one.
    test::resetProviders();
    // Lets streams and replies that were let go finish with the client still there.
    QTest::qWait(50);
    // Comes after the reset and the wait, so that replies still under way in those 50 ms find
    // their client.
    m_client.reset();
}

void AppSession::signIn(const QString &email, const QString &password)
{
    hl::test::waitFor(m_client->auth().signInWithPassword(email, password));
}

QString AppSession::signedInUserId() const
{
    const std::optional<backend::User> user = m_client->auth().currentUser();
    // Gives an empty string when nobody is signed in.
    return user ? user->id() : QString();
}

QString createAccount(const QString &email, const QString &userName, const QString &password)
{
    auto &backend = LocalBackend::instance();
    const QString id = backend.createUser(email, password);
    // The row reuses the id of the auth user, so the account has to be created first.
    backend.sql(
        QStringLiteral("insert into public.users (id, email, user_name, avatar_url) values ($1, $2, $3, "
                       "'undefined')"),
        {id, email, userName});
    return id;
}

QString mailedResetLink(const QString &email)
{
    const QDir outbox(LocalBackend::instance().dataDir() + QStringLiteral("/outbox"));
    QString mail;
    // Goes through the mails in name order and keeps the last match, so of several mails to one
    // address the one whose name sorts last counts.
    for (const QString &name : outbox.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(outbox.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(QStringLiteral("To: ") + email + QStringLiteral("\r\n")))
            mail = text;
    }
    static const QRegularExpression verifyLink(QStringLiteral("http://\\S+/auth/v1/verify\\?\\S+"));
    // With no matching mail the text is empty, nothing is captured, and the empty URL leads to an
    // empty result.
    const QUrl verify(verifyLink.match(mail).captured(0), QUrl::StrictMode);
    if (!verify.isValid() || verify.isEmpty())
        return {};
    // What a browser does with the mailed link: one GET, whose redirect goes to the app.
    const HttpReply reply = exchange(LocalBackend::instance().network(), "GET", verify);
    // The app's link is taken from the redirect's Location header.
    return QString::fromUtf8(reply.header("Location"));
}

} // namespace hl::test
