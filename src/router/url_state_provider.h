#pragma once

#include "base/state/state_provider.h"

#include <QString>

#include <optional>

namespace hl {

// The pending deep link: set by start-up (the "--url=" argument, a password-recovery event), cleared by
// the password reset page when it is done. The router is rebuilt whenever it changes.
extern const StateProvider<std::optional<QString>> urlStateProvider;

} // namespace hl
