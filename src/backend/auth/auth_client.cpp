#include "backend/auth/auth_client.h"

#include "backend/auth/auth_exception.h"
#include "backend/auth/pkce.h"
#include "backend/auth/refresh_schedule.h"
#include "base/log/console.h"
#include "base/secrets/secret_store.h"

#include <QJsonDocument>
#include <QPointer>

#include <QCoroSignal>

#include <exception>

namespace hl::backend {

namespace {

// Coroutines here return copies of the held session (`co_return Session(*m_session)`): QCoro 0.8
// moves out of a non-const lvalue handed to co_return, which would empty the session itself.

// A stored verifier carries this suffix when it belongs to a password-reset link.
const QString recoverySuffix = QStringLiteral("/passwordRecovery");
// An access token this close to expiry is refreshed before a call that needs it.
constexpr std::chrono::seconds expiryMargin{10};

std::optional<Session> parseStoredSession(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    try {
        return Session::fromJson(document.object());
    } catch (const AuthException &) {
        // A stored session that no longer parses is as good as none: the user signs in again.
        return std::nullopt;
    }
}

bool isIgnoredLogoutFailure(const AuthException &failure)
{
    return failure.status() == 401 || failure.status() == 403 || failure.status() == 404;
}

} // namespace

const QString AuthClient::sessionKey = QStringLiteral("supabase.session");
const QString AuthClient::codeVerifierKey = QStringLiteral("supabase.auth.code-verifier");

AuthClient::AuthClient(QNetworkAccessManager *network, QUrl url, QString anonKey, SecretStore *sessionStore,
                       QObject *parent)
    : QObject(parent), m_api(network, std::move(url), std::move(anonKey)), m_store(sessionStore)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshFromTimer(); });
}

void AuthClient::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_api.setTimeout(timeout);
}

QCoro::Task<> AuthClient::initialize()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store->read(sessionKey);
    } catch (const AppException &failure) {
        // Starting signed out is the honest outcome; the sign-in page follows.
        printWarning(QStringLiteral("The stored session could not be read: ") + failure.message());
    }
    std::optional<Session> session = stored ? parseStoredSession(*stored) : std::nullopt;
    if (stored && !session)
        co_await forget(sessionKey);

    setSession(session);
    // A session already past its expiry is renewed before it is announced: pages start reading as
    // soon as they hear of it, and its access token would be refused. The refresh's own event is
    // left unsaid; the announcement that follows carries its outcome (renewed, or signed out).
    if (m_session && m_session->expiresAt() <= QDateTime::currentDateTimeUtc()) {
        const QPointer<AuthClient> alive(this);
        m_quiet = true;
        std::exception_ptr unexpected;
        try {
            co_await refreshSession();
        } catch (const AuthException &) {
            // Refused: signed out. No answer: the stale session is announced and the timer retries.
        } catch (...) {
            unexpected = std::current_exception();
        }
        if (!alive)
            co_return;
        // Whatever happened, later events are heard again.
        m_quiet = false;
        if (unexpected)
            std::rethrow_exception(unexpected);
    }
    announce(AuthChangeEvent::InitialSession);

    const bool due =
        m_session && refresh_schedule::delayUntilRefresh(m_session->expiresAt(), m_session->expiresIn(),
                                                         QDateTime::currentDateTimeUtc())
                             .count() == 0;
    if (due) {
        try {
            co_await refreshSession();
        } catch (const AuthException &) {
            // Announced as signedOut when refused; retried by the timer when there was no answer.
        }
    }
}

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, QJsonObject data)
{
    const QJsonObject answer = co_await m_api.signUp(email, password, data);
    if (!Session::isSessionJson(answer)) {
        // The account must confirm its address first: no session yet.
        if (answer.value(QLatin1String("id")).toString().isEmpty())
            co_return AuthResponse{};
        co_return AuthResponse{std::nullopt, User::fromJson(answer)};
    }
    const Session session = Session::fromJson(answer);
    co_await adopt(session, AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user()};
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    // Bodies are built before the co_await: g++ 12 cannot keep an initializer list across one.
    const QJsonObject body{{QLatin1String("email"), email}, {QLatin1String("password"), password}};
    const Session session = Session::fromJson(co_await m_api.token(QStringLiteral("password"), body));
    co_await adopt(session, AuthChangeEvent::SignedIn);
    co_return AuthResponse{session, session.user()};
}

QCoro::Task<> AuthClient::signOut()
{
    const QString token = accessToken();
    co_await dropSession();
    if (token.isEmpty())
        co_return;
    try {
        co_await m_api.logout(token, QStringLiteral("local"));
    } catch (const AuthException &failure) {
        if (!isIgnoredLogoutFailure(failure))
            throw;
    }
}

QCoro::Task<> AuthClient::resetPasswordForEmail(QString email, QString redirectTo)
{
    const std::optional<QString> previous = co_await m_store->read(codeVerifierKey);
    const QString verifier = pkce::generateVerifier();
    co_await m_store->write(codeVerifierKey, verifier + recoverySuffix);

    std::exception_ptr failure;
    try {
        co_await m_api.recover(email, pkce::challengeFor(verifier), redirectTo);
    } catch (const AuthException &) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // No mail went out: the link of an earlier request must keep working.
    if (previous)
        co_await m_store->write(codeVerifierKey, *previous);
    else
        co_await m_store->remove(codeVerifierKey);
    std::rethrow_exception(failure);
}

QCoro::Task<Session> AuthClient::exchangeCodeForSession(QString authCode)
{
    const std::optional<QString> stored = co_await m_store->read(codeVerifierKey);
    if (!stored || stored->isEmpty())
        throw AuthException(0, QStringLiteral("code_verifier_missing"),
                            QStringLiteral("No code verifier is stored for this sign-in link"));
    const bool recovery = stored->endsWith(recoverySuffix);
    const QString verifier = recovery ? stored->chopped(recoverySuffix.size()) : *stored;

    const QJsonObject body{{QLatin1String("auth_code"), authCode},
                           {QLatin1String("code_verifier"), verifier}};
    const Session session = Session::fromJson(co_await m_api.token(QStringLiteral("pkce"), body));
    co_await forget(codeVerifierKey);
    co_await adopt(session, recovery ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<User> AuthClient::updateUser(UserAttributes attributes)
{
    const Session session = co_await validSession();
    QJsonObject body;
    if (attributes.email)
        body.insert(QLatin1String("email"), *attributes.email);
    if (attributes.password)
        body.insert(QLatin1String("password"), *attributes.password);
    if (attributes.data)
        body.insert(QLatin1String("data"), *attributes.data);

    const User user = User::fromJson(co_await m_api.updateUser(session.accessToken(), body));
    if (m_session && m_session->user().id() == user.id())
        co_await adopt(m_session->withUser(user), AuthChangeEvent::UserUpdated);
    co_return user;
}

QCoro::Task<Session> AuthClient::refreshSession()
{
    if (m_refreshing) {
        // One refresh at a time: a second use of the same refresh token would be refused.
        co_await qCoro(this, &AuthClient::refreshFinished);
        if (!m_session)
            throw AuthException::sessionMissing();
        co_return Session(*m_session);
    }
    if (!m_session)
        throw AuthException::sessionMissing();

    const QPointer<AuthClient> alive(this);
    m_refreshing = true;
    m_refreshTimer.stop();
    const Session stale = *m_session;
    const QJsonObject body{{QLatin1String("refresh_token"), stale.refreshToken()}};
    std::optional<Session> fresh;
    std::optional<AuthException> failure;
    try {
        fresh = Session::fromJson(co_await m_api.token(QStringLiteral("refresh_token"), body));
    } catch (const AuthException &error) {
        failure = error;
    }
    // A timer-started refresh has no caller keeping the client alive.
    if (!alive)
        throw AuthException::sessionMissing();

    const bool unchanged = m_session && m_session->refreshToken() == stale.refreshToken();
    if (fresh && unchanged) {
        m_failedRefreshes = 0;
        co_await adopt(*fresh, AuthChangeEvent::TokenRefreshed);
    } else if (failure && unchanged && failure->isRetryable()) {
        m_refreshTimer.start(refresh_schedule::retryDelay(m_failedRefreshes++));
    } else if (failure && unchanged) {
        // Another run of the app sharing the store may have spent this token on its own refresh.
        if (const std::optional<Session> newer = co_await storedSessionNewerThan(stale)) {
            failure.reset();
            co_await adopt(*newer, AuthChangeEvent::TokenRefreshed);
        } else {
            co_await dropSession();
        }
    }
    // When the session changed meanwhile (signed out, signed in again) this answer is moot.

    m_refreshing = false;
    Q_EMIT refreshFinished();
    if (failure)
        throw *failure;
    if (!m_session)
        throw AuthException::sessionMissing();
    co_return Session(*m_session);
}

QString AuthClient::accessToken() const
{
    return m_session ? m_session->accessToken() : QString();
}

std::optional<User> AuthClient::currentUser() const
{
    return m_session ? std::optional<User>(m_session->user()) : std::nullopt;
}

QCoro::AsyncGenerator<AuthState> AuthClient::authStateChanges()
{
    // Listen before handing out the latest state, so that no change falls between the two.
    auto changes = qCoroSignalListener(this, &AuthClient::authStateChanged);
    if (m_latest)
        co_yield *m_latest;
    auto next = co_await changes.begin();
    while (next != changes.end()) {
        co_yield *next;
        co_await ++next;
    }
}

QCoro::Task<> AuthClient::adopt(Session session, AuthChangeEvent event)
{
    setSession(std::move(session));
    co_await persistSession();
    announce(event);
}

QCoro::Task<> AuthClient::dropSession()
{
    setSession(std::nullopt);
    co_await forget(sessionKey);
    co_await forget(codeVerifierKey);
    announce(AuthChangeEvent::SignedOut);
}

void AuthClient::setSession(std::optional<Session> session)
{
    const QString before = accessToken();
    m_session = std::move(session);
    scheduleRefresh();
    if (accessToken() != before)
        Q_EMIT accessTokenChanged(accessToken());
}

void AuthClient::announce(AuthChangeEvent event)
{
    if (m_quiet)
        return;
    m_latest = AuthState{event, m_session};
    Q_EMIT authStateChanged(*m_latest);
}

QCoro::Task<> AuthClient::persistSession()
{
    if (!m_session)
        co_return;
    const QString json = QString::fromUtf8(QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact));
    try {
        co_await m_store->write(sessionKey, json);
    } catch (const AppException &failure) {
        // Signed in all the same; only the next run will have to sign in again.
        printWarning(QStringLiteral("The session could not be kept for the next run: ") + failure.message());
    }
}

QCoro::Task<> AuthClient::forget(QString name)
{
    try {
        co_await m_store->remove(name);
    } catch (const AppException &failure) {
        // Clean-up: the value is unusable once it fails to parse or is spent.
        printWarning(QStringLiteral("A stored sign-in value could not be removed: ") + failure.message());
    }
}

QCoro::Task<Session> AuthClient::validSession()
{
    if (!m_session)
        throw AuthException::sessionMissing();
    if (!m_session->isExpiredAt(QDateTime::currentDateTimeUtc(), expiryMargin))
        co_return Session(*m_session);
    co_return co_await refreshSession();
}

QCoro::Task<std::optional<Session>> AuthClient::storedSessionNewerThan(Session stale)
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store->read(sessionKey);
    } catch (const AppException &) {
        // Only a hint that another run refreshed first; without it the refresh goes on as usual.
        co_return std::nullopt;
    }
    const std::optional<Session> session = stored ? parseStoredSession(*stored) : std::nullopt;
    if (!session || session->refreshToken() == stale.refreshToken() ||
        session->user().id() != stale.user().id())
        co_return std::nullopt;
    co_return session;
}

QCoro::Task<> AuthClient::refreshFromTimer()
{
    try {
        co_await refreshSession();
    } catch (const AuthException &) {
        // Retried or announced as signedOut by refreshSession itself.
    }
}

void AuthClient::scheduleRefresh()
{
    if (!m_session) {
        m_refreshTimer.stop();
        return;
    }
    const auto delay = refresh_schedule::delayUntilRefresh(m_session->expiresAt(), m_session->expiresIn(),
                                                           QDateTime::currentDateTimeUtc());
    m_refreshTimer.start(delay);
}

} // namespace hl::backend

#include "moc_auth_client.cpp"
