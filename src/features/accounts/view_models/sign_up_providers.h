#pragma once

#include "base/state/notifier_provider.h"
#include "base/state/state_provider.h"
#include "features/accounts/view_models/sign_up_view_model.h"

#include <QMap>
#include <QString>

namespace hl {

// The sign-up wizard's answers so far: "name", "email", "password". Kept for the process.
extern const StateProvider<QMap<QString, QString>> signUpForm;

// The one SignUpViewModel of the process.
extern const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
