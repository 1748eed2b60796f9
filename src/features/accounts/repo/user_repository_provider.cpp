/*
 * Makes the shared user repository over the process-wide client; without that client, creation
 * throws.
 */
#include "features/accounts/repo/user_repository_provider.h"

#include "backend/supabase_client.h"
#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<UserRepository>> userRepo{[](Ref &) {
    return std::make_shared<UserRepository>(processBackendClient());
}};

} // namespace hl
