#pragma once

#include "backend/auth/user.h"
#include "base/state/provider.h"
#include "features/accounts/repo/authentication_repository.h"

#include <memory>
#include <optional>

namespace hl {

// The one AuthenticationRepository, over the process's backend client.
extern const Provider<std::shared_ptr<AuthenticationRepository>> autRepo;

// Who is signed in: loading until the first auth event, then the user (none when signed out). The
// one source of the current user for the router, the rail, the profiles and the pages.
extern const StreamProvider<std::optional<backend::User>> authStateProvider;

} // namespace hl
