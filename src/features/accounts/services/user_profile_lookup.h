#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// The profile of that user id, read once (not kept, not followed); none when there is no such row.
// Failures reach the caller.
QCoro::Task<std::optional<UserProfileModel>> findUserProfile(ProviderContainer &providers, QString userId);
// Every user's profile, read once; failures reach the caller.
QCoro::Task<QList<UserProfileModel>> fetchAllUserProfiles(ProviderContainer &providers);
// Whether the signed-in user follows that user, asked of the backend now; failures reach the caller.
QCoro::Task<bool> isFollowingUser(ProviderContainer &providers, QString targetUserId);

} // namespace hl
