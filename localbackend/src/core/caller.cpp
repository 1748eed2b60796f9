/*
 * Turns a token's claims into the role a request runs as, falling back to anon, and keeps that
 * role and the `role` claim in agreement.
 */
#include "core/caller.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace hl::localbackend {

QString Caller::userId() const
{
    // A `sub` that is not a string also gives an empty id.
    return claims.value(QStringLiteral("sub")).toString();
}

QByteArray Caller::claimsJson() const
{
    if (!knownClaimsJson.isEmpty())
        return knownClaimsJson;
    return QJsonDocument(claims).toJson(QJsonDocument::Compact);
}

bool Caller::isAnonymous() const
{
    return role == QLatin1String("anon");
}

Caller Caller::anonymous()
{
    return {QStringLiteral("anon"), QJsonObject{{QStringLiteral("role"), QStringLiteral("anon")}}};
}

Caller Caller::fromClaims(const QJsonObject &claims)
{
    const QString role = claims.value(QStringLiteral("role")).toString();
    if (!role.isEmpty())
        return {role, claims}; // shared, not copied: the claims already name the role
    // {"sub": "u1"} becomes {"sub": "u1", "role": "anon"}, so policies reading the claims see the
    // role in force.
    QJsonObject withRole = claims;
    withRole.insert(QStringLiteral("role"), QStringLiteral("anon"));
    return {QStringLiteral("anon"), withRole};
}

} // namespace hl::localbackend
