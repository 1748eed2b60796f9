#pragma once

#include "backend/auth/auth_response.h"
#include "backend/auth/user.h"
#include "base/state/provider.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class AuthClient;
}

namespace hl {

// Signs users up, in and out and asks for reset mails through the backend client's auth client, and
// tells who is signed in. It keeps no state: the session and its persistence are the client's. Every
// failure reaches the caller.
class AuthenticationRepository
{
public:
    static const QString resetPasswordRedirect;

    explicit AuthenticationRepository(backend::AuthClient &auth);

    // The signed-in user after every auth event (none when the event carries no session), the latest
    // state first. Ends when `until` (if given) or the auth client is destroyed.
    QCoro::AsyncGenerator<std::optional<backend::User>> authStateChanges(QObject *until = nullptr) const;

    std::optional<backend::User> user() const;
    bool isLoggedIn() const;

    QCoro::Task<void> signIn(QString email, QString password) const;
    // Creates the account with `metadata` as its user metadata (the profile the database makes from
    // it). The answer has the new user, and a session unless the address must be confirmed first; an
    // answer without a user is a failure.
    QCoro::Task<backend::AuthResponse> emailSignUp(QString email, QString password,
                                                   QJsonObject metadata = {}) const;
    // The mailed link comes back to the app with a one-time code for the password reset page.
    QCoro::Task<void> resetPassword(QString email) const;
    // Signs in with the one-time code of a mailed link.
    QCoro::Task<void> exchangeCodeForSession(QString code) const;
    // Stores a new password for the signed-in user.
    QCoro::Task<void> updatePassword(QString password) const;
    QCoro::Task<void> signOut() const;

private:
    backend::AuthClient &auth() const;

    QPointer<backend::AuthClient> m_auth;
};

// The one AuthenticationRepository, over the container's backend client.
extern const Provider<std::shared_ptr<AuthenticationRepository>> autRepo;

} // namespace hl
