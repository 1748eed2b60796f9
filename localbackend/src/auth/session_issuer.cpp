/*
 * Creates the rows and tokens of a session and returns them as one JSON object. startSession()
 * inserts a session row and continueSession() touches an existing one; both then go through
 * issue(), which stores a refresh token and signs an access token. The work happens in the
 * caller's transaction and is not committed here, so the caller has to commit before it hands the
 * answer out.
 */
#include "auth/session_issuer.h"

#include "auth/random_token.h"
#include "db/transaction.h"
#include "jwt/jwt_codec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace hl::localbackend {

SessionIssuer::SessionIssuer(const JwtCodec &codec, std::function<QUrl()> siteUrl, qint64 lifetimeSeconds)
    : m_codec(codec), m_siteUrl(std::move(siteUrl)), m_lifetime(lifetimeSeconds)
{
}

QJsonObject SessionIssuer::startSession(Transaction &transaction, const QString &userId,
                                        const QString &method) const
{
    const PgResult session =
        transaction.exec("insert into auth.sessions (user_id) values ($1::uuid) returning id", {userId});
    return issue(transaction, userId, session.text(0, 0), QString(), method);
}

// Neither checks nor revokes parentToken: the refresh grant locks and revokes its row first, in
// the same transaction.
QJsonObject SessionIssuer::continueSession(Transaction &transaction, const QString &userId,
                                           const QString &sessionId, const QString &parentToken,
                                           const QString &method) const
{
    transaction.exec("update auth.sessions set updated_at = now() where id = $1::uuid", {sessionId});
    return issue(transaction, userId, sessionId, parentToken, method);
}

QJsonObject SessionIssuer::issue(Transaction &transaction, const QString &userId, const QString &sessionId,
                                 const QString &parentToken, const QString &method) const
{
    // The plain token leaves only in the returned object; the table keeps its digest, from which
    // it cannot be restored.
    const QString refreshToken = randomToken(32);
    // The first token of a session has a null parent; a later one names the digest of the token it
    // replaces, which links them into a chain.
    transaction.exec("insert into auth.refresh_tokens (token, user_id, session_id, parent) "
                     "values ($1, $2::uuid, $3::uuid, $4)",
                     {tokenDigest(refreshToken), userId, sessionId,
                      parentToken.isEmpty() ? QVariant() : QVariant(tokenDigest(parentToken))});
    // Read inside the transaction, so it sees changes the caller has not committed yet. It feeds
    // both the claims and the answer.
    const PgResult userRow = transaction.exec("select auth.user_json($1::uuid)::text", {userId});
    const QJsonObject user = QJsonDocument::fromJson(userRow.bytes(0, 0)).object();

    // The clock is read once so that the times agree: with now 1000 and a lifetime of 3600, iat is
    // 1000 and both exp and expires_at are 4600.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 expiresAt = now + m_lifetime;
    const QJsonObject claims{
        {QStringLiteral("iss"), QString(m_siteUrl().toString() + QStringLiteral("/auth/v1"))},
        {QStringLiteral("sub"), userId},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("exp"), expiresAt},
        {QStringLiteral("iat"), now},
        {QStringLiteral("email"), user.value(QStringLiteral("email"))},
        {QStringLiteral("phone"), QString()},
        {QStringLiteral("app_metadata"), user.value(QStringLiteral("app_metadata"))},
        {QStringLiteral("user_metadata"), user.value(QStringLiteral("user_metadata"))},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("aal"), QStringLiteral("aal1")},
        {QStringLiteral("amr"),
         QJsonArray{QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("timestamp"), now}}}},
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("is_anonymous"), false},
    };
    return {
        {QStringLiteral("access_token"), QString::fromLatin1(m_codec.sign(claims))},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), m_lifetime},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), user},
    };
}

} // namespace hl::localbackend
