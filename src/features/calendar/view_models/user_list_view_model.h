#pragma once

#include "base/state/future_provider.h"
#include "features/accounts/models/user_profile_model.h"

#include <QList>
#include <QString>

namespace hl {

// Every user but the one whose id is the key, with public profile columns only, for choosing people.
// Loaded once per key and kept for the life of the container.
extern const FutureProviderFamily<QList<UserProfileModel>, QString> userListProvider;

} // namespace hl
