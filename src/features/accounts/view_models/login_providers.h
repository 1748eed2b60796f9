#pragma once

#include "base/state/notifier_provider.h"
#include "features/accounts/view_models/login_view_model.h"

namespace hl {

// The one LoginViewModel of the process.
extern const NotifierProvider<LoginViewModel> logInProvider;

} // namespace hl
