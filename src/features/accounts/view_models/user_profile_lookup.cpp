/*
 * Reads one user's row through the user repository and turns it into a profile model, without
 * checking who is signed in or touching a view model's state.
 */
#include "features/accounts/view_models/user_profile_lookup.h"

#include "base/state/provider_container.h"
#include "features/accounts/repo/user_repository.h"

#include <QJsonObject>

#include <memory>

namespace hl {

QCoro::Task<std::optional<UserProfileModel>> findUserProfile(ProviderContainer &providers, QString userId)
{
    const std::shared_ptr<UserRepository> repository = providers.read(userRepo);
    const std::optional<QJsonObject> row = co_await repository->findProfile(std::move(userId));
    if (!row)
        co_return std::nullopt;
    co_return UserProfileModel::fromJson(*row);
}

} // namespace hl
