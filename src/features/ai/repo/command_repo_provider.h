#pragma once

#include "base/state/provider.h"
#include "features/ai/repo/command_repository.h"

#include <memory>

namespace hl {

// The one CommandRepository, over the process's backend client.
extern const Provider<std::shared_ptr<CommandRepository>> commandRepoProvider;

} // namespace hl
