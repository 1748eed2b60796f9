/*
 * Creates an account, signs it in on a separate client and builds a provider container over that
 * client. The order matters: the account must exist before the sign-in, and the container must
 * have its client before the repository is read from it.
 */
#include "support/notes/notes_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "features/notes/repo/note_repository.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

namespace hl::test {

NotesUser::NotesUser(const QString &name)
{
    auto &backend = LocalBackend::instance();
    const QString email = name + QStringLiteral("@example.com");
    m_id = createMember(name);
    // The session lives in a memory store of this user's own, so several users can be signed in
    // side by side.
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    hl::test::waitFor(m_client->auth().signInWithPassword(email, QStringLiteral("password123")));
    m_providers = std::make_unique<ProviderContainer>();
    useBackendClient(*m_providers, *m_client);
    // Taken from the container, so the test and the widgets built on these providers share one
    // repository.
    m_repository = m_providers->read(noteRepository);
}

NotesUser::~NotesUser()
{
    // The container's live lists and notifiers use the client: they go first.
    m_providers.reset();
}

} // namespace hl::test
