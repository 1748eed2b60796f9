/*
 * Sets up signed-in members and reads or writes chat rooms beside them. Each member signs in
 * through a client of its own, while rooms and read marks go through the backend's SQL access, so
 * a test can check what the database holds apart from what a client believes.
 */
#include "support/messages/conversation_members.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/secrets/memory_secret_store.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

namespace hl::test {

Member::Member(const QString &name) : email(name + QStringLiteral("@example.com"))
{
    auto &backend = LocalBackend::instance();
    id = createAccount(email, name);
    // A new secret store for each member keeps the sessions of two members in one test apart.
    client = std::make_unique<backend::SupabaseClient>(backend.url(), backend.anonKey(),
                                                       std::make_unique<MemorySecretStore>());
    hl::test::waitFor(client->auth().initialize());
    hl::test::waitFor(client->auth().signInWithPassword(email, QStringLiteral("password123")));
    // The container gets its client before anyone can read a provider from it.
    providers = std::make_unique<ProviderContainer>();
    useBackendClient(*providers, *client);
}

Member::~Member()
{
    // The providers build on the client, so they are let go while it still exists; the condition
    // below is never true, so the wait runs its full 50 ms.
    providers.reset();
    // Lets streams that were let go close with the client still there.
    waitUntil([] { return false; }, 50);
}

QString openRoom(const Member &first, const Member &second)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("insert into public.chat_rooms (participant_ids) values (array[$1, $2]::uuid[]) "
                       "returning id"),
        {first.id, second.id});
}

QString readMark(const QString &roomId, const QString &who)
{
    // A member without an entry gives SQL null; the cast to a timestamp and back gives equal times
    // the same text.
    return LocalBackend::instance().sqlValue(
        QStringLiteral(
            "select (last_read_at ->> $2)::timestamptz::text from public.chat_rooms where id = $1"),
        {roomId, who});
}

} // namespace hl::test
