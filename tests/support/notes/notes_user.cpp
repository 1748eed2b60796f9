#include "support/notes/notes_user.h"

#include "backend/auth/auth_client.h"
#include "base/secrets/memory_secret_store.h"
#include "features/notes/repo/note_repository_provider.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

namespace hl::test {

NotesUser::NotesUser(const QString &name)
{
    auto &backend = LocalBackend::instance();
    const QString email = name + QStringLiteral("@example.com");
    m_id = createMember(name);
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    hl::test::waitFor(m_client->auth().initialize());
    hl::test::waitFor(m_client->auth().signInWithPassword(email, QStringLiteral("password123")));
    m_repository = std::make_shared<NoteRepository>(*m_client);
    m_providers = std::make_unique<ProviderContainer>();
    std::shared_ptr<NoteRepository> repository = m_repository;
    m_providers->overrideWith(noteRepository, [repository](Ref &) { return repository; });
}

NotesUser::~NotesUser()
{
    // The container's live lists and notifiers use the client: they go first.
    m_providers.reset();
}

} // namespace hl::test
