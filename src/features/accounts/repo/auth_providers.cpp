/*
 * Builds the auth repository over the process-wide client and derives the signed-in user's stream
 * from it, bounding that stream by the provider's lifetime object.
 */
#include "features/accounts/repo/auth_providers.h"

#include "backend/supabase_client.h"
#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<AuthenticationRepository>> autRepo{[](Ref &) {
    return std::make_shared<AuthenticationRepository>(processBackendClient().auth());
}};

const StreamProvider<std::optional<backend::User>> authStateProvider{[](Ref &ref) {
    return ref.watch(autRepo)->authStateChanges(ref.lifetime());
}};

} // namespace hl
