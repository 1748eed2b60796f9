/*
 * Forwards account actions to the auth client and turns its change signal into a stream of users.
 * The methods reach the client through auth(), which tests the guarded pointer first, so a
 * destroyed client gives an exception instead of a dangling access. The stream is made by a free
 * coroutine that holds its own guarded pointer, so it can outlive the repository.
 */
#include "features/accounts/repo/authentication_repository.h"

#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "backend/supabase_client.h"
#include "base/async/signal_stream.h"
#include "base/error/app_exception.h"
#include "base/log/console.h"

namespace hl {

using backend::AuthClient;
using backend::AuthState;
using backend::User;

namespace {

// Takes the client by pointer, so the stream does not depend on the repository object that made it.
QCoro::AsyncGenerator<std::optional<User>> userStates(QPointer<AuthClient> client, QObject *until)
{
    // Recording starts before the latest state is taken, so no change falls between the two.
    auto changes = signalStream(client.data(), &AuthClient::authStateChanged, until);
    // Before the first auth event there is no latest state: nothing is yielded and a listener goes
    // on waiting, which differs from yielding "no user".
    if (const std::optional<AuthState> latest = client->latestState())
        co_yield latest->user();
    auto next = co_await changes.begin();
    while (next != changes.end()) {
        co_yield (*next).user();
        co_await ++next;
    }
}

} // namespace

const QString AuthenticationRepository::resetPasswordRedirect =
    QStringLiteral("app://com.orvendel/reset-password");

AuthenticationRepository::AuthenticationRepository(AuthClient &auth) : m_auth(&auth)
{
}

QCoro::AsyncGenerator<std::optional<User>> AuthenticationRepository::authStateChanges(QObject *until) const
{
    // This method is no coroutine, so a missing client throws right at the call, while the
    // generator body starts only when it is first iterated.
    return userStates(&auth(), until);
}

std::optional<User> AuthenticationRepository::user() const
{
    return auth().currentUser();
}

bool AuthenticationRepository::isLoggedIn() const
{
    return auth().currentUser().has_value();
}

QCoro::Task<void> AuthenticationRepository::signIn(QString email, QString password) const
{
    co_await auth().signInWithPassword(std::move(email), std::move(password));
}

QCoro::Task<backend::AuthResponse> AuthenticationRepository::emailSignUp(QString email, QString password,
                                                                         QJsonObject metadata) const
{
    printLine(QStringLiteral("in authenticaitonRepo emailSignUp.."));
    backend::AuthResponse response =
        co_await auth().signUp(std::move(email), std::move(password), std::move(metadata));
    // Only a missing user is a failure; a missing session passes through, since an address that
    // awaits confirmation has none yet.
    if (!response.user)
        throw AppException(QStringLiteral("The sign-up was answered without a user."));
    co_return response;
}

QCoro::Task<void> AuthenticationRepository::resetPassword(QString email) const
{
    printLine(QStringLiteral("redirectUrl : ") + resetPasswordRedirect);
    co_await auth().resetPasswordForEmail(std::move(email), resetPasswordRedirect);
}

QCoro::Task<void> AuthenticationRepository::exchangeCodeForSession(QString code) const
{
    co_await auth().exchangeCodeForSession(std::move(code));
}

QCoro::Task<void> AuthenticationRepository::updatePassword(QString password) const
{
    // Named, not a braced temporary: g++ 12 destroys an aggregate temporary of a co_await expression
    // twice.
    backend::UserAttributes attributes{.password = std::move(password)};
    co_await auth().updateUser(std::move(attributes));
}

QCoro::Task<void> AuthenticationRepository::signOut() const
{
    co_await auth().signOut();
}

AuthClient &AuthenticationRepository::auth() const
{
    // The QPointer turns null when the client is destroyed; the repository does not own it.
    if (!m_auth)
        throw AppException(QStringLiteral("The backend client is gone."));
    return *m_auth;
}

const Provider<std::shared_ptr<AuthenticationRepository>> autRepo{[](Ref &ref) {
    return std::make_shared<AuthenticationRepository>(ref.watch(backendClientProvider)->auth());
}};

} // namespace hl
