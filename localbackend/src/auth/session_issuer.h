#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace hl::localbackend {

class JwtCodec;
class Transaction;

// Hands out sessions: a session row, a single-use refresh token (kept as its digest only) and a
// signed access token, answered
// as the hosted service's token response ({access_token, token_type, expires_in, expires_at,
// refresh_token, user}).
class SessionIssuer
{
public:
    // `lifetimeSeconds` of each access token; the `iss` claim names siteUrl()'s auth endpoint.
    SessionIssuer(const JwtCodec &codec, std::function<QUrl()> siteUrl, qint64 lifetimeSeconds);

    // A new session for the user, signed in with `method` ("password", "recovery", …).
    QJsonObject startSession(Transaction &transaction, const QString &userId, const QString &method) const;
    // The next tokens of an existing session, after `parentToken` was spent.
    QJsonObject continueSession(Transaction &transaction, const QString &userId, const QString &sessionId,
                                const QString &parentToken, const QString &method) const;

    qint64 lifetimeSeconds() const { return m_lifetime; }

private:
    QJsonObject issue(Transaction &transaction, const QString &userId, const QString &sessionId,
                      const QString &parentToken, const QString &method) const;

    const JwtCodec &m_codec;
    std::function<QUrl()> m_siteUrl;
    qint64 m_lifetime;
};

} // namespace hl::localbackend
