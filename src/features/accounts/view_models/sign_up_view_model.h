#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"
#include "base/state/state_provider.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <memory>

namespace hl {

class AuthenticationRepository;

// Creates the account the sign-up wizard collected in signUpForm: the auth user, then its profile
// row. The outcome is the state (data, or the error); the call itself never fails.
//
// A sign-up counts only when both exist. When the profile row cannot be written, the new account is
// taken back as far as the client can (the account deleted through the backend, then signed out), so
// the user is not left signed in to an account without a profile and may try again.
class SignUpViewModel : public AsyncNotifier<EmptyValue>
{
public:
    // How long the wizard waits before it sends the request.
    static constexpr std::chrono::seconds requestDelay{5};

    QCoro::Task<void> signUp();

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QCoro::Task<void> createAccount();
    QCoro::Task<void> takeBackAccount(QString userId);
    std::shared_ptr<AuthenticationRepository> authRepository() const;

    std::shared_ptr<AuthenticationRepository> m_authRepository;
};

// The sign-up wizard's answers so far: "name", "email", "password". Kept for the process.
extern const StateProvider<QMap<QString, QString>> signUpForm;

// The one SignUpViewModel of the container.
extern const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
