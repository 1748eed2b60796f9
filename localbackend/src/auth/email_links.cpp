/*
 * Issues one-time mail links and redeems them when the browser opens them. issue() puts the
 * token's digest in the user's row and returns a URL with the plain token; mailAndCommit() must
 * follow on the same transaction, because it makes that row permanent. verify() later runs in a
 * transaction of its own: it spends the token, then answers with a 303 redirect to the app that
 * carries a code, a session or an error. The kind of link picks the SQL, the sign-in method and
 * the mail text throughout.
 */
#include "auth/email_links.h"

#include "auth/mail_outbox.h"
#include "auth/pkce_challenge.h"
#include "auth/random_token.h"
#include "auth/redirect_target.h"
#include "auth/session_issuer.h"
#include "base/log/console.h"
#include "db/transaction.h"

#include <QFile>

namespace hl::localbackend {

namespace {

// Tokens of links that lead to a PKCE code carry this prefix, as the hosted service's do.
const QString pkcePrefix = QStringLiteral("pkce_");

// What tells the kinds apart: the `type` of the link, the columns that keep its token, how long it
// works, how its sessions sign in, and the mail.
struct LinkKind
{
    // verifyLink() writes it into the URL and verify() compares it, so a changed value makes links
    // already mailed unsupported.
    QString type;
    QByteArray storeToken; // $1 user id, $2 token digest
    QByteArray takeToken;  // $1 token digest; returns the user id of a live token and spends it
    // issue() stores it with the flow and verify() searches by it, so a changed value parts links
    // already mailed from their flows.
    QString method;        // the PKCE flow's authentication method and the session's sign-in method
    QString subject;
    QString invitation;
};

// Works for one hour after recovery_sent_at. The coalesce keeps the time of an earlier
// confirmation and fills in now() only where there was none.
const LinkKind recovery{
    QStringLiteral("recovery"),
    "update auth.users set recovery_token = $2, recovery_sent_at = now(), updated_at = now() "
    "where id = $1::uuid",
    // Following the link proves the address as well.
    "update auth.users set recovery_token = null, email_confirmed_at = coalesce(email_confirmed_at, now()), "
    "updated_at = now() where recovery_token = $1 and recovery_sent_at > now() - interval '1 hour' "
    "returning id::text",
    QStringLiteral("recovery"), QStringLiteral("Reset your password"),
    QStringLiteral("Follow this link to reset the password of your account:")};

// Works for one day. One statement both tests the token and sets it to null, so of two clicks on
// the same link only the first gets a user id back.
const LinkKind signup{
    QStringLiteral("signup"),
    "update auth.users set confirmation_token = $2, confirmation_sent_at = now(), updated_at = now() "
    "where id = $1::uuid",
    "update auth.users set confirmation_token = null, email_confirmed_at = coalesce(email_confirmed_at, "
    "now()), "
    "updated_at = now() where confirmation_token = $1 and confirmation_sent_at > now() - interval '1 day' "
    "returning id::text",
    QStringLiteral("email/signup"),
    QStringLiteral("Confirm your signup"),
    QStringLiteral("Follow this link to confirm the address of your new account:")};

const LinkKind &kindOf(EmailLinks::Kind kind)
{
    // Whatever is not Recovery counts as a sign-up, so a third kind would need a branch here and
    // in verify().
    return kind == EmailLinks::Kind::Recovery ? recovery : signup;
}

HttpResponse seeOther(const QUrl &location)
{
    // toEncoded() gives percent-encoded ASCII, which a header can carry whatever characters the
    // URL has.
    return HttpResponse::empty(303).withHeader("Location", location.toEncoded());
}

QString formEncoded(const QList<QPair<QString, QString>> &items)
{
    // Only the values are escaped, so names have to be plain. The text "Email link" becomes
    // "Email%20link", and an & or = inside a value cannot split the list.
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
    // The error is in the fragment for both flows; a PKCE client gets it in the query as well,
    // where its code would have come.
    if (pkce) {
        // Items the target already had stay in front: "a=1" becomes "a=1&error=...", while an
        // empty query gets no leading "&".
        const QString query = location.query(QUrl::FullyEncoded);
        location.setQuery((query.isEmpty() ? QString() : query + QLatin1Char('&')) + formEncoded(items),
                          QUrl::StrictMode);
    }
    return seeOther(location);
}

} // namespace

EmailLinks::EmailLinks(ConnectionPool &pool, const SessionIssuer &issuer, const MailOutbox &outbox,
                       std::function<QUrl()> siteUrl)
    : m_pool(pool), m_issuer(issuer), m_outbox(outbox), m_siteUrl(std::move(siteUrl))
{
}

QUrl EmailLinks::issue(Transaction &transaction, Kind kind, const QString &userId, const PkceChallenge &pkce,
                       const RedirectTarget &redirect) const
{
    const LinkKind &link = kindOf(kind);
    // The prefix is part of the digested text, so verify() has to digest the token with the prefix
    // still on it.
    const QString token = (pkce.isPresent() ? pkcePrefix : QString()) + randomToken(32);
    transaction.exec(link.storeToken, {userId, tokenDigest(token)});
    // Only the newest link works; flows of earlier ones are of no use any more.
    transaction.exec("delete from auth.flow_state where user_id = $1::uuid and authentication_method = $2",
                     {userId, link.method});
    // The code exists from now on but is not handed out here: verify() stamps auth_code_issued_at
    // when the link is opened, and the token route ignores flows without that stamp.
    if (pkce.isPresent())
        transaction.exec(
            "insert into auth.flow_state (user_id, auth_code, code_challenge, code_challenge_method, "
            "authentication_method) values ($1::uuid, $2, $3, $4, $5)",
            {userId, randomToken(32), pkce.challenge, pkce.method, link.method});
    return verifyLink(token, kind, redirect.url());
}

void EmailLinks::mailAndCommit(Transaction &transaction, Kind kind, const QString &email,
                               const QUrl &link) const
{
    const LinkKind &linkKind = kindOf(kind);
    // Writing the mail before the commit means a stored token has its mail. The other way round, a
    // failed write could replace the token of an earlier link and deliver nothing in its place.
    const QString mail = m_outbox.write(email, linkKind.subject, linkKind.invitation, link);
    try {
        transaction.commit();
    } catch (...) {
        QFile::remove(mail);
        throw;
    }
    printLine(QStringLiteral("%1 mail for %2: %3")
                  .arg(linkKind.subject, email, QString::fromUtf8(link.toEncoded())));
}

HttpResponse EmailLinks::verify(const HttpRequest &request) const
{
    const QString token = request.queryValue(QStringLiteral("token"));
    // The prefix alone tells which flow the link belongs to. Cutting it off does not switch flows,
    // because the digest then matches no row.
    const bool pkce = token.startsWith(pkcePrefix);
    // Chosen before the checks, since their errors are sent to this target too.
    const RedirectTarget redirect =
        RedirectTarget::choose(request.queryValue(QStringLiteral("redirect_to")), m_siteUrl());
    const QString type = request.queryValue(QStringLiteral("type"));
    // An unknown type has to stop here: the choice below takes everything except recovery for a
    // sign-up.
    if (type != recovery.type && type != signup.type)
        return errorRedirect(redirect, pkce, QStringLiteral("invalid_request"),
                             QStringLiteral("validation_failed"),
                             QStringLiteral("Unsupported verification type"));
    const LinkKind &link = type == recovery.type ? recovery : signup;
    const QString linkExpired = QStringLiteral("Email link is invalid or has expired");
    if (token.isEmpty())
        return errorRedirect(redirect, pkce, QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                             linkExpired);

    // The token is spent for good only by one of the commits below, so the return for a missing
    // flow leaves that update uncommitted.
    Transaction transaction = Transaction::asSystem(m_pool);
    const PgResult account = transaction.exec(link.takeToken, {tokenDigest(token)});
    // No row means an unknown, spent or outdated token; the three get the same answer.
    if (account.rowCount() == 0)
        return errorRedirect(redirect, pkce, QStringLiteral("access_denied"), QStringLiteral("otp_expired"),
                             linkExpired);
    const QString userId = account.text(0, 0);

    if (pkce) {
        // The stamp starts the code's lifetime at the click rather than at the mailing, so a link
        // opened after 50 minutes still leaves the full time for the exchange.
        const PgResult flow = transaction.exec(
            "update auth.flow_state set auth_code_issued_at = now(), updated_at = now() where id = ("
            "select id from auth.flow_state where user_id = $1::uuid and authentication_method = $2 "
            "order by created_at desc limit 1) returning auth_code",
            {userId, link.method});
        if (flow.rowCount() == 0)
            return errorRedirect(redirect, pkce, QStringLiteral("invalid_request"),
                                 QStringLiteral("flow_state_not_found"),
                                 QStringLiteral("invalid flow state, no valid flow state found"));
        transaction.commit();
        return seeOther(redirect.withCode(flow.text(0, 0)));
    }

    const QJsonObject session = m_issuer.startSession(transaction, userId, link.method);
    // The spent token and the new session are stored together, and before the redirect is built,
    // so the browser does not receive tokens of a session that failed to commit.
    transaction.commit();
    return seeOther(redirect.withFragment(formEncoded({
        {QStringLiteral("access_token"), session.value(QStringLiteral("access_token")).toString()},
        {QStringLiteral("expires_at"),
         QString::number(session.value(QStringLiteral("expires_at")).toInteger())},
        {QStringLiteral("expires_in"),
         QString::number(session.value(QStringLiteral("expires_in")).toInteger())},
        {QStringLiteral("refresh_token"), session.value(QStringLiteral("refresh_token")).toString()},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("type"), link.type},
    })));
}

QUrl EmailLinks::verifyLink(const QString &token, Kind kind, const QUrl &redirect) const
{
    // Path and query of the site URL are replaced, not extended. The redirect is encoded a second
    // time as a value, so its own "?" and "&" stay inside redirect_to: "?b=1" travels as
    // "%3Fb%3D1".
    QUrl link = m_siteUrl();
    link.setPath(QStringLiteral("/auth/v1/verify"));
    link.setQuery(formEncoded({{QStringLiteral("token"), token},
                               {QStringLiteral("type"), kindOf(kind).type},
                               {QStringLiteral("redirect_to"), QString::fromUtf8(redirect.toEncoded())}}),
                  QUrl::StrictMode);
    return link;
}

} // namespace hl::localbackend
