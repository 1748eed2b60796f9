/*
 * Sets up a user on the local backend and takes it through sign-in before the constructor returns.
 * The order matters: the auth user gives the id that the profile row needs, the client is
 * initialized before it signs in, and the container gets the client last. Spaces are then inserted
 * directly by SQL under that id.
 */
#include "support/ai_session/signed_in_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QDateTime>

namespace hl::test {

SignedInUser::SignedInUser(const QString &email)
    : m_userId(LocalBackend::instance().createUser(email)), m_providers(std::make_unique<ProviderContainer>())
{
    LocalBackend &backend = LocalBackend::instance();
    backend.sql(
        QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
        {m_userId, email, email.section(u'@', 0, 0)});
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    hl::test::waitFor(m_client->auth().signInWithPassword(email, QStringLiteral("password123")));
    useBackendClient(*m_providers, *m_client);
}

SignedInUser::~SignedInUser()
{
    // The container's streams and view models use the client: they go first.
    m_providers.reset();
}

QString SignedInUser::accessToken() const
{
    return m_client->auth().accessToken();
}

QString SignedInUser::createSpace(const QString &title)
{
    // The id is joined with the current time in milliseconds, as in user_<id>_1700000000000.
    const QString storageId =
        QStringLiteral("user_%1_%2").arg(m_userId).arg(QDateTime::currentMSecsSinceEpoch());
    // "returning id" makes the insert answer with the new row's id, which sqlValue() passes on.
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.spaces (title, storage_id, owner_id) values ($1, $2, $3) "
                       "returning id"),
        {title, storageId, m_userId});
}

QString SignedInUser::storageIdOf(const QString &spaceId) const
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select storage_id from public.spaces where id = $1"), {spaceId});
}

} // namespace hl::test
