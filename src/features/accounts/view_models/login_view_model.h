#pragma once

#include "backend/auth/user.h"
#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/notifier_provider.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class AuthenticationRepository;

// What the sign-in page asks of the accounts: signing in and asking for a reset mail. Its state
// follows only the reset-mail request; a sign-in leaves it alone and reports to its caller.
class LoginViewModel : public AsyncNotifier<EmptyValue>
{
public:
    // The user now signed in. A refused sign-in, or one that leaves nobody signed in, reaches the caller.
    QCoro::Task<backend::User> logIn(QString email, QString password);
    // Loading while the request runs, then data or the error, which is also thrown.
    QCoro::Task<void> resetPassword(QString email);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    // The repository build() took; the build's failure when it could not take one.
    std::shared_ptr<AuthenticationRepository> repository() const;

    std::shared_ptr<AuthenticationRepository> m_repository;
};

// The one LoginViewModel of the container.
extern const NotifierProvider<LoginViewModel> logInProvider;

} // namespace hl
