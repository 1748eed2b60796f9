#pragma once

#include "base/state/provider.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/view_models/user_view_model.h"

#include <QList>
#include <QString>

namespace hl {

// One UserViewModel per user id, kept for the life of the container.
extern const NotifierProviderFamily<UserViewModel, QString> usersProvider;

// The asynchronous profile of usersProvider for that id, passed through.
extern const ProviderFamily<AsyncValue<UserProfileModel>, QString> userProfileProvider;

// The profiles the user follows, again after every change; released when nobody watches it.
extern const StreamProviderFamily<QList<UserProfileModel>, QString> followUserStreamProvider;

// Whether the signed-in user follows the target, from the signed-in user's follow list; an error
// while nobody is signed in. Released when nobody watches it.
extern const ProviderFamily<AsyncValue<bool>, QString> isFollowingProvider;

} // namespace hl
