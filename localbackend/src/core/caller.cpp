#include "core/caller.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace hl::localbackend {

QString Caller::userId() const
{
    return claims.value(QStringLiteral("sub")).toString();
}

QByteArray Caller::claimsJson() const
{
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
    QString role = claims.value(QStringLiteral("role")).toString();
    if (role.isEmpty())
        role = QStringLiteral("anon");
    QJsonObject withRole = claims;
    withRole.insert(QStringLiteral("role"), role);
    return {role, withRole};
}

} // namespace hl::localbackend
