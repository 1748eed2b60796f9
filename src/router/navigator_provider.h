#pragma once

#include "base/state/provider.h"
#include "router/navigator.h"

#include <memory>

namespace hl {

// The navigator of a container: views go through it; the app's router provider has it follow each
// router it builds.
extern const Provider<std::shared_ptr<Navigator>> navigatorProvider;

} // namespace hl
