/*
 * Defines the providers that give access to users' profiles and follow lists. isFollowingProvider
 * builds on the others: it watches the auth state for the signed-in user's id, then that user's
 * follow stream, which followsTarget() reduces to a yes or no.
 */
#include "features/accounts/view_models/user_providers.h"

#include "base/error/app_exception.h"
#include "features/accounts/repo/auth_providers.h"
#include "features/accounts/repo/user_repository_provider.h"

#include <algorithm>
#include <exception>

namespace hl {

namespace {

// Only the ids are compared. An empty list gives false, while loading and error states pass
// through as they are.
AsyncValue<bool> followsTarget(const AsyncValue<QList<UserProfileModel>> &followed, const QString &targetId)
{
    return followed.when(
        [&targetId](const QList<UserProfileModel> &profiles) {
            return AsyncValue<bool>::data(
                std::any_of(profiles.begin(), profiles.end(),
                            [&targetId](const UserProfileModel &profile) { return profile.id == targetId; }));
        },
        [](std::exception_ptr error) { return AsyncValue<bool>::error(std::move(error)); },
        [] { return AsyncValue<bool>::loading(); });
}

} // namespace

const NotifierProviderFamily<UserViewModel, QString> usersProvider;

const ProviderFamily<AsyncValue<UserProfileModel>, QString> userProfileProvider{[](Ref &ref, QString userId) {
    return ref.watch(usersProvider(userId));
}};

const StreamProviderFamily<QList<UserProfileModel>, QString> followUserStreamProvider{
    [](Ref &ref, QString userId) { return ref.read(userRepo)->fetchFollowUser(userId, ref.lifetime()); },
    Disposal::AutoDispose};

const ProviderFamily<AsyncValue<bool>, QString> isFollowingProvider{
    [](Ref &ref, QString targetId) {
        try {
            const std::optional<backend::User> user = ref.watch(authStateProvider).value();
            if (!user)
                throw AppException(QStringLiteral("Nobody is signed in."));
            // The list is reduced inside select(), so what is watched here is the answer for this
            // target and not the list itself.
            return ref.watch(select(followUserStreamProvider(user->id()),
                                    [targetId](const AsyncValue<QList<UserProfileModel>> &followed) {
                                        return followsTarget(followed, targetId);
                                    }));
        } catch (...) {
            // Whatever the block above throws, the missing user included, becomes this provider's
            // error state.
            return AsyncValue<bool>::error(std::current_exception());
        }
    },
    Disposal::AutoDispose};

} // namespace hl
