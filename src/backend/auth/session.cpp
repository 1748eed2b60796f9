/*
 * Turns the auth service's JSON into a checked session and back again. Parsing rejects an object
 * without tokens, user or expiry, and settles on one absolute expiry moment. The original JSON is
 * kept beside the parsed fields, so writing the session out again preserves fields that are not
 * read here.
 */
#include "backend/auth/session.h"

#include "backend/auth/auth_exception.h"

#include <QByteArray>
#include <QJsonDocument>

namespace hl::backend {

namespace {

// Gives nothing unless the token has three dot-separated parts and a numeric claim. A payload that
// does not parse becomes an empty object, so it ends in the same result instead of an exception.
std::optional<qint64> expiryClaim(const QString &accessToken)
{
    const QList<QByteArray> parts = accessToken.toLatin1().split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    const QJsonValue exp = QJsonDocument::fromJson(payload).object().value(QLatin1String("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    return exp.toInteger();
}

AuthException notASession(const QString &why)
{
    return AuthException(0, QStringLiteral("unexpected_failure"),
                         QStringLiteral("The auth answer is not a session: ") + why);
}

} // namespace

Session::Session(QJsonObject json, User user) : m_json(std::move(json)), m_user(std::move(user))
{
}

bool Session::isSessionJson(const QJsonObject &json)
{
    return json.value(QLatin1String("access_token")).isString() &&
           json.value(QLatin1String("refresh_token")).isString();
}

Session Session::fromJson(const QJsonObject &json)
{
    if (!isSessionJson(json))
        throw notASession(QStringLiteral("no tokens"));
    if (!json.value(QLatin1String("user")).isObject())
        throw notASession(QStringLiteral("no user"));

    Session session(json, User::fromJson(json.value(QLatin1String("user")).toObject()));
    session.m_accessToken = json.value(QLatin1String("access_token")).toString();
    session.m_refreshToken = json.value(QLatin1String("refresh_token")).toString();
    session.m_tokenType = json.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    session.m_expiresIn = json.value(QLatin1String("expires_in")).toInteger();

    // The sources are tried in order: the token's claim, the absolute time in the JSON, then the
    // lifetime counted from now. The lifetime comes last because a session loaded from storage an
    // hour later would otherwise seem to start afresh.
    std::optional<qint64> expiresAt = expiryClaim(session.m_accessToken);
    if (!expiresAt && json.value(QLatin1String("expires_at")).isDouble())
        expiresAt = json.value(QLatin1String("expires_at")).toInteger();
    if (!expiresAt && session.m_expiresIn > 0)
        expiresAt = QDateTime::currentSecsSinceEpoch() + session.m_expiresIn;
    if (!expiresAt)
        throw notASession(QStringLiteral("no expiry"));
    session.m_expiresAt = QDateTime::fromSecsSinceEpoch(*expiresAt);
    // Storing the settled moment lets a later fromJson() find it again, even when it was first
    // derived from the lifetime.
    session.m_json.insert(QLatin1String("expires_at"), *expiresAt);
    return session;
}

Session Session::withUser(User user) const
{
    Session updated = *this;
    updated.m_user = std::move(user);
    return updated;
}

bool Session::isExpiredAt(const QDateTime &now, std::chrono::seconds margin) const
{
    // With a 60 s margin, a session ending at 12:00:00 counts as expired from 11:59:00 on, that
    // instant included.
    return now.addSecs(margin.count()) >= m_expiresAt;
}

QJsonObject Session::toJson() const
{
    QJsonObject json = m_json;
    // withUser() replaces only m_user, so the user inside m_json can be outdated until it is
    // overwritten here.
    json.insert(QLatin1String("user"), m_user.toJson());
    return json;
}

} // namespace hl::backend
