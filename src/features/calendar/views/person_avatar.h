#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QIcon>

namespace hl {

// A round face for a person in a list: the first letter of the user name, upper case, on a disc (no
// letter for an empty name).
QIcon personAvatar(const UserProfileModel &user, int diameter);

// A person as the co-worker lists show them: the user name, then "  /" and the full name when there is
// one, then "  /" and the address.
QString personLine(const UserProfileModel &user);

} // namespace hl
