#pragma once

#include "base/state/notifier_provider.h"
#include "features/shell/view_models/anonymous_notifier.h"

namespace hl {

// Kept for the life of the container, so the mode and the alias survive leaving the board.
extern const NotifierProvider<AnonymousNotifier> anonymousProvider;

} // namespace hl
