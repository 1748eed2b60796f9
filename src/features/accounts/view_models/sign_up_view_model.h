#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"
#include "base/state/provider.h"
#include "base/state/state_provider.h"
#include "features/accounts/view_models/sign_up_outcome.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>

namespace hl {

class AuthenticationRepository;

// Creates the account the sign-up wizard collected in signUpForm. The outcome is the state: signed
// in, or waiting for the e-mail confirmation, or the error; the call itself never fails.
//
// The profile row is written by the database when the auth user is created, from the metadata sent
// with the sign-up, so an account never exists without its profile and nothing has to be taken back
// here when the profile cannot be written: the backend then refuses the sign-up as a whole.
class SignUpViewModel : public AsyncNotifier<SignUpOutcome>
{
public:
    // How long the wizard waits before it sends the request.
    static constexpr std::chrono::seconds requestDelay{5};

    QCoro::Task<void> signUp();
    // Whether another profile already has exactly this user name. Failures reach the caller.
    QCoro::Task<bool> isUserNameTaken(QString userName);

protected:
    QCoro::Task<SignUpOutcome> build() override;

private:
    QCoro::Task<SignUpOutcome> createAccount();
    std::shared_ptr<AuthenticationRepository> authRepository() const;

    std::shared_ptr<AuthenticationRepository> m_authRepository;
};

// The sign-up wizard's answers so far: "name", "email", "password". Kept for the process.
extern const StateProvider<QMap<QString, QString>> signUpForm;

// The pause before the sign-up request: requestDelay, unless a container overrides it (tests shorten
// it).
extern const Provider<std::chrono::milliseconds> signUpRequestDelayProvider;

// The one SignUpViewModel of the container.
extern const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
