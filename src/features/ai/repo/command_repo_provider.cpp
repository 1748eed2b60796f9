/*
 * Defines the provider whose factory builds a shared CommandRepository over the client that
 * processBackendClient() returns.
 */
#include "features/ai/repo/command_repo_provider.h"

#include "backend/supabase_client.h"
#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<CommandRepository>> commandRepoProvider{[](Ref &) {
    return std::make_shared<CommandRepository>(processBackendClient());
}};

} // namespace hl
