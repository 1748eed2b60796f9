/*
 * Runs the sign-up request and keeps its outcome as state. signUp() goes to loading, lets
 * createAccount() read the form, wait out the delay and send the request, then stores the outcome
 * or the error. isUserNameTaken() leaves the state alone and reports to its caller.
 */
#include "features/accounts/view_models/sign_up_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"

#include <QJsonObject>
#include <QMap>

#include <QCoroTimer>

#include <exception>

namespace hl {

namespace {

QString formText(const QMap<QString, QString> &form, const QString &key)
{
    const auto found = form.constFind(key);
    // An absent key is an error that names it, such as "The sign-up form has no email."; an empty
    // answer passes.
    if (found == form.constEnd())
        throw AppException(QStringLiteral("The sign-up form has no ") + key + QStringLiteral("."));
    return *found;
}

// What the database reads when it makes the new account's profile; the rest of the row is its own.
QJsonObject profileMetadata(const QString &userName)
{
    return QJsonObject{{QStringLiteral("user_name"), userName}};
}

} // namespace

QCoro::Task<SignUpOutcome> SignUpViewModel::build()
{
    // Watched, so that a new repository (another backend client) reaches this view model too.
    m_authRepository = ref().watch(autRepo);
    co_return SignUpOutcome::NotSubmitted;
}

QCoro::Task<void> SignUpViewModel::signUp()
{
    const auto guard = keepAlive();
    setLoading();
    SignUpOutcome outcome = SignUpOutcome::NotSubmitted;
    try {
        outcome = co_await createAccount();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        printWarning(QStringLiteral("Sign Up Error: ") + errorText(failure));
        // The failure ends here, as a log line and an error state, so a caller has to look at the
        // state to learn that the sign-up failed.
        setError(failure);
        co_return;
    }
    setData(outcome);
}

QCoro::Task<bool> SignUpViewModel::isUserNameTaken(QString userName)
{
    const auto guard = keepAlive();
    const auto repository = ref().read(userRepo);
    co_return co_await repository->isUserNameTaken(std::move(userName));
}

QCoro::Task<SignUpOutcome> SignUpViewModel::createAccount()
{
    // A copy taken before the delay: answers changed while it runs do not reach this request.
    const QMap<QString, QString> form = ref().read(signUpForm);
    printLine(QStringLiteral("Try.. create User..."));
    co_await QCoro::sleepFor(ref().read(signUpRequestDelayProvider));
    const QString email = formText(form, QStringLiteral("email"));
    const QString password = formText(form, QStringLiteral("password"));
    const QString name = formText(form, QStringLiteral("name"));

    const QJsonObject metadata = profileMetadata(name);
    // The repository is asked for only after the delay, so one that build() has taken in the
    // meantime is the one used.
    const backend::AuthResponse answer = co_await authRepository()->emailSignUp(email, password, metadata);
    co_return answer.session ? SignUpOutcome::SignedIn : SignUpOutcome::ConfirmationRequired;
}

std::shared_ptr<AuthenticationRepository> SignUpViewModel::authRepository() const
{
    if (m_authRepository)
        return m_authRepository;
    // An error held by the state says more about why there is no repository than the general
    // message below, so it goes first.
    if (state().hasError())
        std::rethrow_exception(state().error());
    throw AppException(QStringLiteral("The sign-up is not ready yet."));
}

const StateProvider<QMap<QString, QString>> signUpForm;

const Provider<std::chrono::milliseconds> signUpRequestDelayProvider{
    [](Ref &) { return std::chrono::milliseconds(SignUpViewModel::requestDelay); }, Disposal::AutoDispose};

const NotifierProvider<SignUpViewModel> signUpProvider;

} // namespace hl
