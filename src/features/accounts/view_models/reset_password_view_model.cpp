/*
 * Turns a mailed link's code into a session and then sets the new password, both through the
 * repository that build() watches. Neither call writes to the state; m_sentCodes remembers the
 * codes from one call to the next.
 */
#include "features/accounts/view_models/reset_password_view_model.h"

#include "base/error/app_exception.h"
#include "features/accounts/repo/authentication_repository.h"

#include <exception>

namespace hl {

QCoro::Task<EmptyValue> ResetPasswordViewModel::build()
{
    // Watched, so that a new repository (another backend client) reaches this view model too.
    m_repository = ref().watch(autRepo);
    co_return EmptyValue{};
}

QCoro::Task<bool> ResetPasswordViewModel::exchangeCode(QString code)
{
    const auto guard = keepAlive();
    if (code.isEmpty() || m_sentCodes.contains(code))
        co_return false;
    const std::shared_ptr<AuthenticationRepository> repository = this->repository();
    // Recorded before the wait, so a second call during the exchange returns false; a failed
    // exchange leaves the code recorded too. It comes after repository(), so a code is not used up
    // while the view model is not ready.
    m_sentCodes.insert(code);
    co_await repository->exchangeCodeForSession(std::move(code));
    co_return true;
}

QCoro::Task<void> ResetPasswordViewModel::updatePassword(QString password)
{
    const auto guard = keepAlive();
    const std::shared_ptr<AuthenticationRepository> repository = this->repository();
    co_await repository->updatePassword(std::move(password));
}

std::shared_ptr<AuthenticationRepository> ResetPasswordViewModel::repository() const
{
    if (m_repository)
        return m_repository;
    if (state().hasError())
        std::rethrow_exception(state().error());
    throw AppException(QStringLiteral("The password reset is not ready yet."));
}

const NotifierProvider<ResetPasswordViewModel> resetPasswordProvider;

} // namespace hl
