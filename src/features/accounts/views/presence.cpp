#include "features/accounts/views/presence.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"

#include <QPointer>

namespace hl {

QCoro::Task<void> setPresence(ProviderContainer &providers, QString userId, bool online)
{
    // The container may let go of the view model (sign-out, shutdown) while the load runs.
    const QPointer<UserViewModel> profile = providers.notifier(usersProvider(userId));
    try {
        co_await providers.future(usersProvider(userId));
    } catch (...) {
        // The view model reports the failed load when it is asked to write.
    }
    if (!profile)
        co_return;
    if (online)
        co_await profile->goOnline();
    else
        co_await profile->goOffline();
}

} // namespace hl
