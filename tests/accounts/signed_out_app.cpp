/*
 * Sets up the app in a fixed order: the client finishes initialising before the container's
 * repositories are bound to it, and its secrets stay in memory.
 */
#include "signed_out_app.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

SignedOutApp::SignedOutApp(const QUrl &backend)
    : m_client(std::make_unique<hl::backend::SupabaseClient>(
          backend, hl::test::LocalBackend::instance().anonKey(), std::make_unique<hl::MemorySecretStore>()))
{
    hl::test::waitFor(m_client->auth().initialize());
    hl::useBackendClient(m_providers, *m_client);
}
