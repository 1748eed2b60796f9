#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// The profile of that user id, read once (not kept, not followed); none when there is no such row.
// Failures reach the caller.
QCoro::Task<std::optional<UserProfileModel>> findUserProfile(ProviderContainer &providers, QString userId);

} // namespace hl
