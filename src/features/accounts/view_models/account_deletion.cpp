#include "features/accounts/view_models/account_deletion.h"

#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/auth_state.h"

#include <QPointer>

namespace hl {

QCoro::Task<bool> deleteSignedInAccount(ProviderContainer &providers)
{
    const std::optional<backend::User> user = currentUser(providers);
    if (!user)
        co_return false;
    // The caller's container may go while the deletion waits (the app quitting).
    const QPointer<ProviderContainer> alive(&providers);
    co_await providers.read(userRepo)->deleteUser(user->id());
    if (alive)
        co_await signOutUser(providers);
    co_return true;
}

} // namespace hl
