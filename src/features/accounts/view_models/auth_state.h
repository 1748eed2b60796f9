#pragma once

#include "backend/auth/user.h"
#include "base/state/provider.h"

#include <QCoroTask>

#include <optional>

namespace hl {

class ProviderContainer;

// Who is signed in: loading until the first auth event, then the user (none when signed out). The
// one source of the current user for the router, the rail, the profiles and the pages.
extern const StreamProvider<std::optional<backend::User>> authStateProvider;

// The user the backend client has a session for right now (none when signed out), for a page that
// asks once instead of following authStateProvider.
std::optional<backend::User> currentUser(ProviderContainer &providers);

// Ends the session of `providers`' backend client; a failure reaches the caller.
QCoro::Task<void> signOutUser(ProviderContainer &providers);

} // namespace hl
