/*
 * Answers a password recovery request by having EmailLinks issue and mail a link. The request is
 * checked first, then the account is looked up, and one transaction runs from that lookup through
 * issue() to the commit in mailAndCommit(). An unknown address leaves early with the same empty
 * 200 reply.
 */
#include "auth/recovery_routes.h"

#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/credentials.h"
#include "auth/email_links.h"
#include "auth/pkce_challenge.h"
#include "auth/redirect_target.h"
#include "db/transaction.h"

namespace hl::localbackend {

RecoveryRoutes::RecoveryRoutes(ConnectionPool &pool, const EmailLinks &links, std::function<QUrl()> siteUrl)
    : m_pool(pool), m_links(links), m_siteUrl(std::move(siteUrl))
{
}

HttpResponse RecoveryRoutes::recover(const HttpRequest &request) const
{
    const QJsonObject body = credentials::requestObject(request.body);
    const QString requestedEmail = body.value(QStringLiteral("email")).toString();
    if (requestedEmail.trimmed().isEmpty())
        throw AuthRefusal::validationFailed(QStringLiteral("Password recovery requires an email"));
    const QString email = credentials::normalisedEmail(requestedEmail);
    // A malformed challenge is refused before the account is looked up, so that refusal does not
    // depend on whether the address is known.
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
    // The token is only pending in this transaction until mailAndCommit() commits it; without that
    // call the link would match no row.
    const QUrl link =
        m_links.issue(transaction, EmailLinks::Kind::Recovery, account.text(0, 0), pkce, redirect);
    m_links.mailAndCommit(transaction, EmailLinks::Kind::Recovery, email, link);
    return authJson(200, QJsonObject());
}

} // namespace hl::localbackend
