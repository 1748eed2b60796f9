#include "auth/recovery_routes.h"

#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/credentials.h"
#include "auth/pkce_challenge.h"
#include "auth/random_token.h"
#include "auth/recovery_outbox.h"
#include "auth/redirect_target.h"
#include "auth/session_issuer.h"
#include "base/log/console.h"
#include "db/transaction.h"

#include <QFile>

namespace hl::localbackend {

namespace {

// Tokens of links that lead to a PKCE code carry this prefix, as the hosted service's do.
const QString pkcePrefix = QStringLiteral("pkce_");

HttpResponse seeOther(const QUrl &location)
{
    return HttpResponse::empty(303).withHeader("Location", location.toEncoded());
}

QString formEncoded(const QList<QPair<QString, QString>> &items)
{
    QStringList parts;
    for (const auto &[name, value] : items)
        parts << name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.join(QLatin1Char('&'));
}

// A link that cannot be honoured still ends at the app, which shows the error.
HttpResponse errorRedirect(const RedirectTarget &target, bool pkce, const QString &error, const QString &code,
                           const QString &description)
{
    const QList<QPair<QString, QString>> items{{QStringLiteral("error"), error},
                                               {QStringLiteral("error_code"), code},
                                               {QStringLiteral("error_description"), description}};
    QUrl location = target.withFragment(formEncoded(items));
    if (pkce) {
        const QString query = location.query(QUrl::FullyEncoded);
        location.setQuery((query.isEmpty() ? QString() : query + QLatin1Char('&')) + formEncoded(items),
                          QUrl::StrictMode);
    }
    return seeOther(location);
}

} // namespace

RecoveryRoutes::RecoveryRoutes(ConnectionPool &pool, const SessionIssuer &issuer,
                               const RecoveryOutbox &outbox, std::function<QUrl()> siteUrl)
    : m_pool(pool), m_issuer(issuer), m_outbox(outbox), m_siteUrl(std::move(siteUrl))
{
}

HttpResponse RecoveryRoutes::recover(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    const QString requestedEmail = body.value(QStringLiteral("email")).toString();
    if (requestedEmail.trimmed().isEmpty())
        throw AuthRefusal::validationFailed(QStringLiteral("Password recovery requires an email"));
    const QString email = credentials::normalisedEmail(requestedEmail);
    const PkceChallenge pkce =
        PkceChallenge::fromRequest(body.value(QStringLiteral("code_challenge")).toString(),
                                   body.value(QStringLiteral("code_challenge_method")).toString());
    const RedirectTarget redirect =
        RedirectTarget::choose(request.queryValue(QStringLiteral("redirect_to")), m_siteUrl());

    Transaction transaction = Transaction::asSystem(m_pool);
    const PgResult account = transaction.exec("select id::text from auth.users where email = $1", {email});
    // The same answer for an unknown address: nobody learns which accounts exist.
    if (account.rowCount() == 0)
        return authJson(200, QJsonObject());
    const QString userId = account.text(0, 0);

    const QString token = (pkce.isPresent() ? pkcePrefix : QString()) + randomToken(32);
    transaction.exec(
        "update auth.users set recovery_token = $2, recovery_sent_at = now(), updated_at = now() "
        "where id = $1::uuid",
        {userId, tokenDigest(token)});
    // Only the newest link works; flows of earlier ones are of no use any more.
    transaction.exec(
        "delete from auth.flow_state where user_id = $1::uuid and authentication_method = 'recovery'",
        {userId});
    if (pkce.isPresent())
        transaction.exec(
            "insert into auth.flow_state (user_id, auth_code, code_challenge, code_challenge_method, "
            "authentication_method) values ($1::uuid, $2, $3, $4, 'recovery')",
            {userId, randomToken(32), pkce.challenge, pkce.method});

    const QUrl link = verifyLink(token, redirect.url());
    const QString mail = m_outbox.write(email, link);
    try {
        transaction.commit();
    } catch (...) {
        // A link whose token was never stored must not lie in the outbox.
        QFile::remove(mail);
        throw;
    }
    printLine(
        QStringLiteral("Password reset mail for %1: %2").arg(email, QString::fromUtf8(link.toEncoded())));
    return authJson(200, QJsonObject());
}

HttpResponse RecoveryRoutes::verify(const HttpRequest &request) const
{
    const QString token = request.queryValue(QStringLiteral("token"));
    const bool pkce = token.startsWith(pkcePrefix);
    const RedirectTarget redirect =
        RedirectTarget::choose(request.queryValue(QStringLiteral("redirect_to")), m_siteUrl());
    if (request.queryValue(QStringLiteral("type")) != QLatin1String("recovery"))
        return errorRedirect(redirect, pkce, QStringLiteral("invalid_request"),
                             QStringLiteral("validation_failed"),
                             QStringLiteral("Unsupported verification type"));
    const QString linkExpired = QStringLiteral("Email link is invalid or has expired");
    if (token.isEmpty())
        return errorRedirect(redirect, pkce, QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                             linkExpired);

    Transaction transaction = Transaction::asSystem(m_pool);
    const PgResult account = transaction.exec(
        "update auth.users set recovery_token = null, email_confirmed_at = coalesce(email_confirmed_at, "
        "now()), "
        "updated_at = now() where recovery_token = $1 and recovery_sent_at > now() - interval '1 hour' "
        "returning id::text",
        {tokenDigest(token)});
    if (account.rowCount() == 0)
        return errorRedirect(redirect, pkce, QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                             linkExpired);
    const QString userId = account.text(0, 0);

    if (pkce) {
        const PgResult flow = transaction.exec(
            "update auth.flow_state set auth_code_issued_at = now(), updated_at = now() where id = ("
            "select id from auth.flow_state where user_id = $1::uuid and authentication_method = 'recovery' "
            "order by created_at desc limit 1) returning auth_code",
            {userId});
        if (flow.rowCount() == 0)
            return errorRedirect(redirect, pkce, QStringLiteral("invalid_request"),
                                 QStringLiteral("flow_state_not_found"),
                                 QStringLiteral("invalid flow state, no valid flow state found"));
        transaction.commit();
        return seeOther(redirect.withCode(flow.text(0, 0)));
    }

    const QJsonObject session = m_issuer.startSession(transaction, userId, QStringLiteral("recovery"));
    transaction.commit();
    return seeOther(redirect.withFragment(formEncoded({
        {QStringLiteral("access_token"), session.value(QStringLiteral("access_token")).toString()},
        {QStringLiteral("expires_at"),
         QString::number(session.value(QStringLiteral("expires_at")).toInteger())},
        {QStringLiteral("expires_in"),
         QString::number(session.value(QStringLiteral("expires_in")).toInteger())},
        {QStringLiteral("refresh_token"), session.value(QStringLiteral("refresh_token")).toString()},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("type"), QStringLiteral("recovery")},
    })));
}

QUrl RecoveryRoutes::verifyLink(const QString &token, const QUrl &redirect) const
{
    QUrl link = m_siteUrl();
    link.setPath(QStringLiteral("/auth/v1/verify"));
    link.setQuery(formEncoded({{QStringLiteral("token"), token},
                               {QStringLiteral("type"), QStringLiteral("recovery")},
                               {QStringLiteral("redirect_to"), QString::fromUtf8(redirect.toEncoded())}}),
                  QUrl::StrictMode);
    return link;
}

} // namespace hl::localbackend
