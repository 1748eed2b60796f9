#include "features/accounts/view_models/auth_state.h"

#include "base/state/provider_container.h"
#include "features/accounts/repo/authentication_repository.h"

namespace hl {

const StreamProvider<std::optional<backend::User>> authStateProvider{[](Ref &ref) {
    return ref.watch(autRepo)->authStateChanges(ref.lifetime());
}};

std::optional<backend::User> currentUser(ProviderContainer &providers)
{
    return providers.read(autRepo)->user();
}

QCoro::Task<void> signOutUser(ProviderContainer &providers)
{
    // Taken before the first suspension: the caller's container is not touched after it.
    const std::shared_ptr<AuthenticationRepository> repository = providers.read(autRepo);
    co_await repository->signOut();
}

} // namespace hl
