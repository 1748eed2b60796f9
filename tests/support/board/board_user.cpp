/*
 * Creates a confirmed member with its profile, signs it in by password on its own client with an
 * in-memory secret store, then puts a provider container over that client.
 */
#include "support/board/board_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

namespace hl::test {

BoardUser::BoardUser(const QString &name)
{
    auto &backend = LocalBackend::instance();
    m_id = createMember(name);
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    // Must match createMember's address and createUser's default password, or the sign-in fails.
    hl::test::waitFor(m_client->auth().signInWithPassword(name + QStringLiteral("@example.com"),
                                                          QStringLiteral("password123")));
    m_providers = std::make_unique<ProviderContainer>();
    useBackendClient(*m_providers, *m_client);
}

BoardUser::~BoardUser()
{
    // The live lists use the client: they go first.
    m_providers.reset();
}

QString BoardUser::token() const
{
    // Minted from the id alone with the default 3600-second lifetime, so it is independent of the
    // client's session.
    return LocalBackend::instance().mintToken(m_id);
}

} // namespace hl::test
