#include "features/accounts/view_models/sign_up_view_model.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/user_view_model.h"

#include <QMap>

#include <QCoroTimer>

#include <exception>
#include <optional>

namespace hl {

namespace {

QString formText(const QMap<QString, QString> &form, const QString &key)
{
    const auto found = form.constFind(key);
    if (found == form.constEnd())
        throw AppException(QStringLiteral("The sign-up form has no ") + key + QStringLiteral("."));
    return *found;
}

} // namespace

QCoro::Task<EmptyValue> SignUpViewModel::build()
{
    // Watched, so that a new repository (another backend client) reaches this view model too.
    m_authRepository = ref().watch(autRepo);
    co_return EmptyValue{};
}

QCoro::Task<void> SignUpViewModel::signUp()
{
    const auto guard = keepAlive();
    setLoading();
    try {
        co_await createAccount();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printLine(QStringLiteral("Sign Up Error: ") + errorText(failure));
        setError(failure);
        co_return;
    }
    setData(EmptyValue{});
}

QCoro::Task<void> SignUpViewModel::createAccount()
{
    const QMap<QString, QString> form = ref().read(signUpForm);
    printLine(QStringLiteral("Try.. create User..."));
    co_await QCoro::sleepFor(requestDelay);
    const QString email = formText(form, QStringLiteral("email"));
    const QString password = formText(form, QStringLiteral("password"));

    const std::optional<backend::User> user = co_await authRepository()->emailSignUp(email, password);
    if (!user)
        co_return;
    printLine(QStringLiteral("Try... Create Userprofile..."));
    std::exception_ptr profileFailure;
    try {
        co_await ref()
            .notifier(usersProvider(user->id()))
            ->createUserProfile(*user, form.value(QStringLiteral("name")));
    } catch (...) {
        profileFailure = std::current_exception();
    }
    if (profileFailure) {
        co_await takeBackAccount(user->id());
        std::rethrow_exception(profileFailure);
    }
}

QCoro::Task<void> SignUpViewModel::takeBackAccount(QString userId)
{
    try {
        // Prints its own failure line.
        co_await ref().read(userRepo)->deleteUser(userId);
    } catch (...) {
    }
    try {
        co_await authRepository()->signOut();
    } catch (...) {
        printLine(QStringLiteral("Sign out after the failed sign-up failed: ") +
                  errorText(std::current_exception()));
    }
}

std::shared_ptr<AuthenticationRepository> SignUpViewModel::authRepository() const
{
    if (m_authRepository)
        return m_authRepository;
    if (state().hasError())
        std::rethrow_exception(state().error());
    throw AppException(QStringLiteral("The sign-up is not ready yet."));
}

const StateProvider<QMap<QString, QString>> signUpForm;

const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
