/*
 * Creates the objects behind the auth endpoints and registers their routes under /auth/v1/ with
 * the gateway. start() builds them in order of need, since later ones are given references to
 * earlier ones, and the routes then keep plain pointers to them. Each request passes through the
 * wrapper made by authRoute(), which checks the body size and calls the handler inside
 * answerAuthRequest(), so both can refuse by throwing.
 */
#include "auth/auth_service.h"

#include "auth/account_routes.h"
#include "auth/admin_routes.h"
#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/email_links.h"
#include "auth/mail_outbox.h"
#include "auth/recovery_routes.h"
#include "auth/session_issuer.h"
#include "auth/token_routes.h"
#include "core/backend.h"
#include "core/service_registry.h"

namespace hl::localbackend {

namespace {

constexpr qint64 defaultLifetime = 3600;
// Every auth request is a few short fields; a body much larger is refused before anything reads it
// (a password of megabytes would otherwise reach the hash).
constexpr qsizetype maxBodyBytes = 64 * 1024;

// The path is used as a regular expression, so a group in it becomes a capture the handler can
// read.
Route authRoute(QByteArray method, const char *path, std::function<HttpResponse(const HttpRequest &)> handler,
                bool requiresApiKey = true)
{
    Route route;
    route.methods = {std::move(method)};
    route.path = QRegularExpression(QStringLiteral("/auth/v1/") + QLatin1String(path));
    route.requiresApiKey = requiresApiKey;
    route.handler = [handler = std::move(handler)](const HttpRequest &request) {
        return answerAuthRequest(request, [&handler](const HttpRequest &r) {
            // The check sits inside answerAuthRequest() so that the 413 gets the usual error body
            // and headers. A body of exactly 65536 bytes still passes; 65537 is refused.
            if (r.body.size() > maxBodyBytes)
                throw AuthRefusal(413, QStringLiteral("validation_failed"),
                                  QStringLiteral("Request body too large"));
            return handler(r);
        });
    };
    return route;
}

} // namespace

AuthService::AuthService() = default;
// Defined here, where the member types are complete, because the header only declares them and
// unique_ptr needs the full type to delete. Members go in reverse order of declaration, so the
// account routes are gone before the links and issuer they refer to.
AuthService::~AuthService() = default;

qint64 AuthService::accessTokenLifetime()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("HL_JWT_EXPIRY").toLongLong(&ok);
    // An unset, non-numeric, zero or negative value falls back to the default: "900" gives 900,
    // while "15m" and "0" give 3600.
    return ok && seconds > 0 ? seconds : defaultLifetime;
}

void AuthService::start(Backend &backend)
{
    // The port is known only once the gateway listens, after the services have started.
    const auto siteUrl = [&backend] {
        return backend.url();
    };
    // The address function is handed on uncalled, and it holds the backend by reference, so the
    // backend must outlive these objects.
    m_issuer = std::make_unique<SessionIssuer>(backend.jwt(), siteUrl, accessTokenLifetime());
    m_outbox = std::make_unique<MailOutbox>(backend.dataDir());
    m_links = std::make_unique<EmailLinks>(backend.pool(), *m_issuer, *m_outbox, siteUrl);
    m_accounts = std::make_unique<AccountRoutes>(backend.pool(), backend.jwt(), *m_issuer, *m_links, siteUrl,
                                                 backend.options().confirmEmail);
    m_tokens = std::make_unique<TokenRoutes>(backend.pool(), *m_issuer);
    m_recovery = std::make_unique<RecoveryRoutes>(backend.pool(), *m_links, siteUrl);
    m_admin = std::make_unique<AdminRoutes>(backend.pool(), backend.jwt());

    // The route handlers copy these pointers and own nothing, so they are valid only while this
    // service lives and its members are not replaced.
    const AccountRoutes *accounts = m_accounts.get();
    const TokenRoutes *tokens = m_tokens.get();
    const RecoveryRoutes *recovery = m_recovery.get();
    const EmailLinks *links = m_links.get();
    const AdminRoutes *admin = m_admin.get();
    Gateway &gateway = backend.gateway();
    gateway.addRoute(
        authRoute("POST", "signup", [accounts](const HttpRequest &r) { return accounts->signUp(r); }));
    gateway.addRoute(authRoute("POST", "token", [tokens](const HttpRequest &r) { return tokens->token(r); }));
    gateway.addRoute(
        authRoute("POST", "recover", [recovery](const HttpRequest &r) { return recovery->recover(r); }));
    // The mailed link is opened by a browser, which has no API key.
    gateway.addRoute(authRoute(
        "GET", "verify", [links](const HttpRequest &r) { return links->verify(r); }, false));
    gateway.addRoute(
        authRoute("GET", "user", [accounts](const HttpRequest &r) { return accounts->currentUser(r); }));
    gateway.addRoute(
        authRoute("PUT", "user", [accounts](const HttpRequest &r) { return accounts->updateUser(r); }));
    gateway.addRoute(
        authRoute("POST", "logout", [accounts](const HttpRequest &r) { return accounts->logout(r); }));
    // The group takes one non-empty path segment, which deleteUser() reads as its first capture
    // and checks for being a UUID.
    gateway.addRoute(authRoute("DELETE", "admin/users/([^/]+)",
                               [admin](const HttpRequest &r) { return admin->deleteUser(r); }));
}

HL_LOCALBACKEND_SERVICE(AuthService);

} // namespace hl::localbackend
