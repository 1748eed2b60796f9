/*
 * Exchanges a password, a refresh token or a PKCE code for a session. token() picks the grant from
 * the query string and passes on the JSON body; each grant checks its input, opens its own
 * transaction, lets SessionIssuer create the tokens and commits before it returns them. A refusal
 * is thrown before that commit, so changes made up to then are not committed. The refresh and PKCE
 * grants also use up what they were given, in the same transaction that stores the new tokens.
 */
#include "auth/token_routes.h"

#include "auth/auth_refusal.h"
#include "auth/auth_reply.h"
#include "auth/credentials.h"
#include "auth/pkce_challenge.h"
#include "auth/random_token.h"
#include "auth/session_issuer.h"
#include "db/transaction.h"

namespace hl::localbackend {

namespace {

// Shared by each refusal that must look the same to the client: missing input, an unknown address
// and a wrong password.
AuthRefusal invalidCredentials()
{
    return AuthRefusal(400, QStringLiteral("invalid_credentials"),
                       QStringLiteral("Invalid login credentials"));
}

// PostgreSQL writes a boolean in text form as "t" or "f".
bool isTrue(const PgResult &result, int row, int column)
{
    return result.text(row, column) == QLatin1String("t");
}

} // namespace

TokenRoutes::TokenRoutes(ConnectionPool &pool, const SessionIssuer &issuer) : m_pool(pool), m_issuer(issuer)
{
}

HttpResponse TokenRoutes::token(const HttpRequest &request) const
{
    const QString grant = request.queryValue(QStringLiteral("grant_type"));
    const QJsonObject body = credentials::requestObject(request.body);
    if (grant == QLatin1String("password"))
        return authJson(200, passwordGrant(body));
    if (grant == QLatin1String("refresh_token"))
        return authJson(200, refreshGrant(body));
    if (grant == QLatin1String("pkce"))
        return authJson(200, pkceGrant(body));
    throw AuthRefusal(400, QStringLiteral("invalid_credentials"), QStringLiteral("unsupported_grant_type"));
}

QJsonObject TokenRoutes::passwordGrant(const QJsonObject &body) const
{
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    // An overlong password is turned away before any hashing, with the same answer as a wrong one.
    if (email.isEmpty() || password.isEmpty() || credentials::isLongerThanHashed(password))
        throw invalidCredentials();

    Transaction transaction = Transaction::asSystem(m_pool);
    // An unknown address and a wrong password are refused alike, so nobody learns which accounts exist.
    const PgResult account =
        transaction.exec("select id::text, encrypted_password is not null and "
                         "encrypted_password = extensions.crypt($2, encrypted_password), "
                         "email_confirmed_at is not null "
                         "from auth.users where email = $1",
                         {email, password});
    // Column 1 is true when crypt(), given the stored hash as its salt, produces that hash again.
    // For an account without a password it is false.
    if (account.rowCount() == 0 || !isTrue(account, 0, 1))
        throw invalidCredentials();
    // Comes after the password check, so only somebody who knows the password learns that the
    // address is unconfirmed.
    if (!isTrue(account, 0, 2))
        throw AuthRefusal(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    const QString userId = account.text(0, 0);
    transaction.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
    const QJsonObject session = m_issuer.startSession(transaction, userId, QStringLiteral("password"));
    transaction.commit();
    return session;
}

QJsonObject TokenRoutes::refreshGrant(const QJsonObject &body) const
{
    const QString refreshToken = body.value(QStringLiteral("refresh_token")).toString();
    if (refreshToken.isEmpty())
        throw AuthRefusal::validationFailed(QStringLiteral("Refresh token is required"));

    Transaction transaction = Transaction::asSystem(m_pool);
    // The row lock makes two refreshes with one token take turns: the second finds it spent.
    const PgResult found = transaction.exec("select id, user_id::text, session_id::text, revoked from "
                                            "auth.refresh_tokens where token = $1 for update",
                                            {tokenDigest(refreshToken)});
    if (found.rowCount() == 0)
        throw AuthRefusal(400, QStringLiteral("refresh_token_not_found"),
                          QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    // Spent tokens stay in the table marked as revoked, which is how a second use is told apart
    // from a token that never existed.
    if (isTrue(found, 0, 3))
        throw AuthRefusal(400, QStringLiteral("refresh_token_already_used"),
                          QStringLiteral("Invalid Refresh Token: Already Used"));
    if (found.isNull(0, 2))
        throw AuthRefusal(400, QStringLiteral("session_not_found"), QStringLiteral("Session not found"));

    // Revoking the old token and storing its successor commit together. If issuing fails, the
    // revocation is not committed either.
    transaction.exec("update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1",
                     {found.text(0, 0)});
    const QJsonObject session = m_issuer.continueSession(transaction, found.text(0, 1), found.text(0, 2),
                                                         refreshToken, QStringLiteral("password"));
    transaction.commit();
    return session;
}

QJsonObject TokenRoutes::pkceGrant(const QJsonObject &body) const
{
    const QString authCode = body.value(QStringLiteral("auth_code")).toString();
    const QString verifier = body.value(QStringLiteral("code_verifier")).toString();
    if (authCode.isEmpty() || verifier.isEmpty())
        throw AuthRefusal::validationFailed(
            QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));

    Transaction transaction = Transaction::asSystem(m_pool);
    // Flows whose link has not been opened have no issue time and are not found. The row lock
    // makes two exchanges of one code take turns, and the second then finds the row deleted.
    const PgResult flow = transaction.exec(
        "select id::text, user_id::text, code_challenge, code_challenge_method, authentication_method, "
        "auth_code_issued_at > now() - interval '5 minutes' "
        "from auth.flow_state where auth_code = $1 and auth_code_issued_at is not null and user_id is not "
        "null "
        "for update",
        {authCode});
    if (flow.rowCount() == 0)
        throw AuthRefusal(404, QStringLiteral("flow_state_not_found"),
                          QStringLiteral("invalid flow state, no valid flow state found"));
    // Counted from the opening of the link: a code stamped at 12:00:00 still works at 12:04:59 and
    // is refused from 12:05:00 on.
    if (!isTrue(flow, 0, 5))
        throw AuthRefusal(422, QStringLiteral("flow_state_expired"),
                          QStringLiteral("invalid flow state, flow state has expired"));
    // Rebuilt from the stored columns without fromRequest(), which had checked the values and
    // lowered the method before they were saved.
    const PkceChallenge challenge{flow.text(0, 2), flow.text(0, 3)};
    if (!challenge.matches(verifier))
        throw AuthRefusal(400, QStringLiteral("bad_code_verifier"),
                          QStringLiteral("code challenge does not match previously saved code verifier"));

    const QString userId = flow.text(0, 1);
    // Deleting the flow in the transaction that creates the session lets a code yield one session
    // at most.
    transaction.exec("delete from auth.flow_state where id = $1::uuid", {flow.text(0, 0)});
    transaction.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
    // The method is the one issue() saved with the flow, "recovery" or "email/signup", and ends up
    // in the token's amr claim.
    const QJsonObject session = m_issuer.startSession(transaction, userId, flow.text(0, 4));
    transaction.commit();
    return session;
}

} // namespace hl::localbackend
