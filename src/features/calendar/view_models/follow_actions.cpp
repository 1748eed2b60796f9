#include "features/calendar/view_models/follow_actions.h"

#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/calendar/view_models/appointment_providers.h"

#include <QPointer>

namespace hl {

QCoro::Task<bool> toggleFollow(ProviderContainer &providers, QString userId, QString targetId)
{
    // The caller's container may go while the requests wait (the app quitting): checked after each.
    const QPointer<ProviderContainer> alive(&providers);
    const std::shared_ptr<UserRepository> users = providers.read(userRepo);
    QPointer<UserViewModel> viewModel = providers.notifier(usersProvider(userId));
    co_await viewModel->toggleFollowUser(targetId);
    const bool following = co_await users->isFollowing(targetId);
    if (!alive)
        co_return following;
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
