/*
 * Signs a user in and requests password reset mails through the authentication repository that
 * build() watches. Both calls hold a keepAlive() guard for their whole run and get the repository
 * through repository(), which throws when build() has not stored one. Only resetPassword() writes
 * its progress to the state.
 */
#include "features/accounts/view_models/login_view_model.h"

#include "base/error/app_exception.h"
#include "features/accounts/repo/authentication_repository.h"

#include <exception>
#include <optional>

namespace hl {

QCoro::Task<EmptyValue> LoginViewModel::build()
{
    // Watched, so that a new repository (another backend client) reaches this view model too.
    m_repository = ref().watch(autRepo);
    co_return EmptyValue{};
}

QCoro::Task<backend::User> LoginViewModel::logIn(QString email, QString password)
{
    const auto guard = keepAlive();
    // The local pointer keeps one repository across the suspension, even if build() replaces
    // m_repository meanwhile, so user() is asked of the one that signed in.
    const std::shared_ptr<AuthenticationRepository> repository = this->repository();
    co_await repository->signIn(std::move(email), std::move(password));
    const std::optional<backend::User> user = repository->user();
    if (!user)
        throw AppException(QStringLiteral("No user is signed in after the sign-in."));
    co_return *user;
}

QCoro::Task<void> LoginViewModel::resetPassword(QString email)
{
    const auto guard = keepAlive();
    setLoading();
    try {
        co_await repository()->resetPassword(std::move(email));
    } catch (...) {
        setError(std::current_exception());
        throw;
    }
    setData(EmptyValue{});
}

std::shared_ptr<AuthenticationRepository> LoginViewModel::repository() const
{
    if (m_repository)
        return m_repository;
    if (state().hasError())
        std::rethrow_exception(state().error());
    throw AppException(QStringLiteral("The sign-in is not ready yet."));
}

const NotifierProvider<LoginViewModel> logInProvider;

} // namespace hl
