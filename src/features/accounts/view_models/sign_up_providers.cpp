/*
 * Defines the shared sign-up form and the sign-up view model's provider.
 */
#include "features/accounts/view_models/sign_up_providers.h"

namespace hl {

const StateProvider<QMap<QString, QString>> signUpForm;

const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
