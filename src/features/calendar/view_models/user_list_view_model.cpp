/*
 * Fetches the other users' profiles for the user id given as key, through the user list
 * repository.
 */
#include "features/calendar/view_models/user_list_view_model.h"

#include "base/state/provider_container.h"
#include "features/calendar/repo/user_list_repository.h"

namespace hl {

const FutureProviderFamily<QList<UserProfileModel>, QString> userListProvider{[](Ref &ref, QString userId) {
    return ref.read(userListRepository)->fetchOtherUsers(userId);
}};

} // namespace hl
