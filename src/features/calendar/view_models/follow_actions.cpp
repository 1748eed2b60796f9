/*
 * Sends the follow change, reads the resulting state back, and then invalidates the providers
 * whose content depends on it.
 */
#include "features/calendar/view_models/follow_actions.h"

#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "features/accounts/services/user_profile_lookup.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/view_models/appointment_providers.h"

#include <QPointer>

namespace hl {

QCoro::Task<bool> toggleFollow(ProviderContainer &providers, QString userId, QString targetId)
{
    // The caller's container may go while the requests wait (the app quitting): checked after each.
    const QPointer<ProviderContainer> alive(&providers);
    QPointer<UserViewModel> viewModel = providers.notifier(usersProvider(userId));
    co_await viewModel->toggleFollowUser(targetId);
    // Without the container the new state cannot be read, so there is no honest result to return.
    if (!alive)
        throw AppException(QStringLiteral("The app closed before the follow was read back."));
    const bool following = co_await isFollowingUser(providers, targetId);
    // Here the answer is already known; just the reloads are skipped.
    if (!alive)
        co_return following;
    // Invalidated after both waits, so that the reloads start once the change has been made. The
    // first is keyed by the target, the second by the follower.
    providers.invalidate(isFollowingProvider(targetId));
    providers.invalidate(followUserStreamProvider(userId));
    providers.invalidate(appointmentStreamProvider);
    co_return following;
}

QString followMessage(bool following)
{
    return following ? QStringLiteral("유저를 팔로우 했습니다.")
                     : QStringLiteral("유저 팔로우를 취소했습니다.");
}

} // namespace hl
