/*
 * Signs a test user in on a client of its own and builds a provider container over that client,
 * from which the repository and the view model are read. The public constructor first creates the
 * member and hands its id to the private one, which signs in; a further window reuses name and id,
 * so no second member is made. Scripts are saved through the repository but read back by direct
 * SQL, so a check does not rest on the repository's own reading.
 */
#include "support/automation/scripts_user.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/custom_script_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"

namespace hl::test {

ScriptsUser::ScriptsUser(const QString &name) : ScriptsUser(name, createMember(name))
{
}

ScriptsUser::ScriptsUser(const QString &name, const QString &id) : m_name(name), m_id(id)
{
    signIn();
}

std::unique_ptr<ScriptsUser> ScriptsUser::anotherWindow() const
{
    // The private constructor is out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<ScriptsUser>(new ScriptsUser(m_name, m_id));
}

void ScriptsUser::signIn()
{
    auto &backend = LocalBackend::instance();
    m_client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                         std::make_unique<MemorySecretStore>());
    // Both calls are awaited, so a failure throws out of the constructor before a container exists
    // over a client that is not signed in.
    hl::test::waitFor(m_client->auth().initialize());
    hl::test::waitFor(m_client->auth().signInWithPassword(m_name + QStringLiteral("@example.com"),
                                                          QStringLiteral("password123")));
    m_providers = std::make_unique<ProviderContainer>();
    useBackendClient(*m_providers, *m_client);
}

ScriptsUser::~ScriptsUser()
{
    // The container's view models use the client: they go first.
    m_providers.reset();
}

QString ScriptsUser::token() const
{
    return m_client->auth().accessToken();
}

CustomScriptRepository &ScriptsUser::repository()
{
    return *m_providers->read(customScriptRepositoryProvider);
}

CustomScriptViewModel &ScriptsUser::viewModel()
{
    return *m_providers->notifier(customScriptViewModelProvider);
}

QString ScriptsUser::saveScript(const QString &name, const QStringList &cells, bool isPublic,
                                const QString &shareLevel)
{
    const CustomScriptDraft draft{.name = name,
                                  .description = QStringLiteral("About ") + name,
                                  .isPublic = isPublic,
                                  .shareLevel = shareLevel,
                                  .cells = cells};
    return hl::test::waitFor(repository().saveCustomScript(draft, m_id)).id;
}

QString storedScript(const QString &scriptId)
{
    // A NULL description reads '<null>', which tells it from an empty one, and the cells are
    // joined in cell_order, so swapped cells change the text. updated_at is included, so a write
    // that moves only the time shows too.
    const QList<QStringList> rows = LocalBackend::instance().sql(
        QStringLiteral(
            "select s.user_id::text, s.name, coalesce(s.description, '<null>'), s.is_public::text, "
            "s.share_level, s.updated_at::text, "
            "coalesce((select string_agg(c.cell_order || ':' || c.code_content, ' | ' "
            "                            order by c.cell_order) "
            "            from public.custom_script_cells c where c.script_id = s.id), '') "
            "from public.custom_scripts s where s.id = $1"),
        {scriptId});
    return rows.isEmpty() ? QString() : rows.first().join(QStringLiteral(" / "));
}

} // namespace hl::test
