/*
 * Sets up a signed-in user on the local test backend, with a client, a repository and a provider
 * container of its own. Construction creates the user, signs the client in and only then hands it
 * to the container. The profile row is not part of that: a test that needs one calls
 * createProfile. createProfile and storedRow talk to the REST endpoint directly with the user's
 * token, so they do not depend on the repository being tested.
 */
#include "signed_in_account.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <stdexcept>

using hl::test::LocalBackend;

namespace {

// Each client gets its own in-memory secret store, so accounts in one test do not share a session
// and nothing is left on disk. Initialisation is waited for, so the caller can sign in at once.
std::unique_ptr<hl::backend::SupabaseClient> newClient()
{
    auto &backend = LocalBackend::instance();
    auto client = std::make_unique<hl::backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                                std::make_unique<hl::MemorySecretStore>());
    hl::test::waitFor(client->auth().initialize());
    return client;
}

// A new account's profile: no picture, no lock, no keys (their columns "undefined"), present.
hl::UserProfileModel newAccount(const QString &id, const QString &email, const QString &userName)
{
    hl::UserProfileModel profile;
    profile.id = id;
    profile.email = email;
    profile.userName = userName;
    profile.realName = QString();
    profile.phoneNumber = QString();
    profile.avatarUrl = QStringLiteral("undefined");
    profile.messageLockNumber = 0;
    // Goes through pointers so that the assignment changes the profile's own fields, not copies of
    // them.
    for (std::optional<QString> *key :
         {&profile.openaiApiKey, &profile.anthropicApiKey, &profile.geminiApiKey, &profile.grokApiKey,
          &profile.openrouterApiKey})
        *key = QStringLiteral("undefined");
    profile.isOnline = true;
    return profile;
}

} // namespace

SignedInAccount::SignedInAccount(const QString &email)
    : m_email(email)
    , m_userId(LocalBackend::instance().createUser(email))
    , m_client(newClient())
    , m_repository(*m_client)
    , m_providers(std::make_unique<hl::ProviderContainer>())
{
    // Blocks until the sign-in is done, because the requests below need the access token. The user
    // already exists, as createUser ran in the initialiser list.
    hl::test::waitFor(m_client->auth().signInWithPassword(email, QStringLiteral("password123")));
    hl::useBackendClient(*m_providers, *m_client);
}

SignedInAccount::~SignedInAccount()
{
    // The container's streams and view models use the client: they go first.
    m_providers.reset();
}

void SignedInAccount::createProfile(const QString &userName)
{
    // As the owner, through the row-level rules, the row a sign-up leaves.
    const QByteArray row =
        QJsonDocument(newAccount(m_userId, m_email, userName).toJson()).toJson(QJsonDocument::Compact);
    const hl::test::HttpReply reply = LocalBackend::instance().request(
        "POST", QStringLiteral("/rest/v1/users"), row, m_client->auth().accessToken(),
        {{"Content-Type", "application/json"}});
    // The REST endpoint answers 201 for a created row. Anything else, such as a second call for
    // the same user, throws with the reply's body so that the test shows the cause.
    if (reply.status != 201)
        throw std::runtime_error("the profile row was not written: " + reply.body.toStdString());
}

QJsonObject SignedInAccount::storedRow()
{
    // Straight to the REST endpoint with the owner's token, past the code under test.
    const hl::test::HttpReply reply =
        LocalBackend::instance().request("GET", QStringLiteral("/rest/v1/users?select=*&id=eq.") + m_userId,
                                         {}, m_client->auth().accessToken());
    const QJsonArray rows = reply.json().array();
    // No row gives an empty object, so a test can check for absence without an exception.
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}
