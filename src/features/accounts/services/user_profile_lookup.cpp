/*
 * Offers one-time profile and follow lookups to code that has a provider container, by reading the
 * user repository from it and passing the question on.
 */
#include "features/accounts/services/user_profile_lookup.h"

#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"

#include <QJsonObject>

#include <memory>

namespace hl {

QCoro::Task<std::optional<UserProfileModel>> findUserProfile(ProviderContainer &providers, QString userId)
{
    // The local shared pointer keeps the repository alive during the wait, even if the container
    // lets go of it; the container itself is not used after this.
    const std::shared_ptr<UserRepository> repository = providers.read(userRepo);
    const std::optional<QJsonObject> row = co_await repository->findProfile(std::move(userId));
    if (!row)
        co_return std::nullopt;
    // A row with a value of the wrong kind throws here, so none means only that no row was found.
    co_return UserProfileModel::fromJson(*row);
}

QCoro::Task<QList<UserProfileModel>> fetchAllUserProfiles(ProviderContainer &providers)
{
    const std::shared_ptr<UserRepository> repository = providers.read(userRepo);
    QList<UserProfileModel> profiles = co_await repository->fetchAllUser();
    co_return profiles;
}

QCoro::Task<bool> isFollowingUser(ProviderContainer &providers, QString targetUserId)
{
    const std::shared_ptr<UserRepository> repository = providers.read(userRepo);
    const bool following = co_await repository->isFollowing(std::move(targetUserId));
    co_return following;
}

} // namespace hl
