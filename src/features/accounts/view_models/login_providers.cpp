/*
 * Defines the provider through which callers reach the sign-in view model.
 */
#include "features/accounts/view_models/login_providers.h"

namespace hl {

const NotifierProvider<LoginViewModel> logInProvider;

} // namespace hl
