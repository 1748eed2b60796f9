#pragma once

#include "base/state/provider.h"
#include "features/accounts/repo/user_repository.h"

#include <memory>

namespace hl {

// The one UserRepository, over the process's backend client.
extern const Provider<std::shared_ptr<UserRepository>> userRepo;

} // namespace hl
