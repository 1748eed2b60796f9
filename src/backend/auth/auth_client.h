#pragma once

#include "backend/auth/auth_api.h"
#include "backend/auth/auth_response.h"
#include "backend/auth/auth_state.h"
#include "backend/auth/session.h"
#include "backend/auth/user_attributes.h"

#include <QObject>
#include <QTimer>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace hl {
class SecretStore;
}

namespace hl::backend {

// The client side of e-mail and password accounts: holds the session, keeps it in the secret store
// across runs, refreshes it before it expires and tells listeners about every change. Failures are
// AuthExceptions carrying the service's code and message. It must outlive the calls made on it.
class AuthClient : public QObject
{
    Q_OBJECT
public:
    // Secret-store names: the session as JSON, and the PKCE verifier of a pending sign-in link.
    static const QString sessionKey;
    static const QString codeVerifierKey;

    AuthClient(QNetworkAccessManager *network, QUrl url, QString anonKey, SecretStore *sessionStore,
               QObject *parent = nullptr);

    void setRequestTimeout(std::chrono::milliseconds timeout);

    // Loads the stored session and announces it (initialSession, with or without a session). One
    // already expired is refreshed first (initialSession then carries the fresh one, or none when the
    // refresh is refused); one about to expire is refreshed at once after.
    QCoro::Task<> initialize();

    QCoro::Task<AuthResponse> signUp(QString email, QString password, QJsonObject data = {});
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
    // Drops the session here first, then revokes it on the server; a server that no longer knows it
    // (401, 403, 404) is not an error.
    QCoro::Task<> signOut();
    // Asks for a reset mail whose link comes back to redirectTo with a one-time code. The PKCE
    // verifier is kept in the secret store, so another run of the app can take the link.
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo = {});
    // Signs in with the code of a link; announces passwordRecovery for a reset link.
    QCoro::Task<Session> exchangeCodeForSession(QString authCode);
    QCoro::Task<User> updateUser(UserAttributes attributes);
    QCoro::Task<Session> refreshSession();

    // The signed-in session's access token, or empty when signed out.
    QString accessToken() const;
    std::optional<Session> currentSession() const { return m_session; }
    std::optional<User> currentUser() const;
    // The last event announced, or none before initialize().
    std::optional<AuthState> latestState() const { return m_latest; }
    // The latest state first (when there is one), then every later change.
    QCoro::AsyncGenerator<AuthState> authStateChanges();

Q_SIGNALS:
    void authStateChanged(const hl::backend::AuthState &state);
    void accessTokenChanged(const QString &accessToken);
    // A refresh attempt ended, whatever its outcome.
    void refreshFinished();

private:
    QCoro::Task<> adopt(Session session, AuthChangeEvent event);
    QCoro::Task<> dropSession();
    void setSession(std::optional<Session> session);
    void announce(AuthChangeEvent event);
    QCoro::Task<> persistSession();
    QCoro::Task<> forget(QString name);
    QCoro::Task<Session> validSession();
    QCoro::Task<std::optional<Session>> storedSessionNewerThan(Session stale);
    QCoro::Task<> refreshFromTimer();
    void scheduleRefresh();

    AuthApi m_api;
    SecretStore *m_store;
    std::optional<Session> m_session;
    std::optional<AuthState> m_latest;
    QTimer m_refreshTimer;
    int m_failedRefreshes = 0;
    bool m_refreshing = false;
    // Set while initialize() renews an expired stored session: nothing is announced before it.
    bool m_quiet = false;
};

} // namespace hl::backend
