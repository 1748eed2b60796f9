/*
 * Builds a signed-in user for a test and owns what that user needs. The constructor creates the
 * member on the local backend, signs a new client in as that member, then puts a provider
 * container over the client; each step needs the one before it.
 */
#include "run_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

namespace hl::test {

RunUser::RunUser(const QString &name)
{
    auto &backend = LocalBackend::instance();
    m_id = createMember(name);
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    hl::test::waitFor(m_client->auth().signInWithPassword(name + QStringLiteral("@example.com"),
                                                          QStringLiteral("password123")));
    m_providers = std::make_unique<ProviderContainer>();
    useBackendClient(*m_providers, *m_client);
    // The deleter does nothing, since the manager belongs to the whole test program: a default one
    // would destroy it together with this user's container.
    m_providers->overrideWith(virtualEnvironmentManagerProvider, [](Ref &) {
        return std::shared_ptr<VirtualEnvironmentManager>(&sharedEnvironmentManager(),
                                                          [](VirtualEnvironmentManager *) {});
    });
}

RunUser::~RunUser()
{
    // The container's view models use the client: they go first.
    m_providers.reset();
}

} // namespace hl::test
