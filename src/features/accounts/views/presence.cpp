#include "features/accounts/views/presence.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_providers.h"

namespace hl {

QCoro::Task<void> setPresence(QString userId, bool online)
{
    ProviderContainer &providers = container();
    UserViewModel *profile = providers.notifier(usersProvider(userId));
    try {
        co_await providers.future(usersProvider(userId));
    } catch (...) {
        // The view model reports the failed load when it is asked to write.
    }
    if (online)
        co_await profile->goOnline();
    else
        co_await profile->goOffline();
}

} // namespace hl
