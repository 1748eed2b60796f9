/*
 * Wraps the server's user JSON and reads fields from it on request; only the id is checked, when
 * fromJson() builds the object.
 */
#include "backend/auth/user.h"

#include "backend/auth/auth_exception.h"

namespace hl::backend {

User::User(QJsonObject json) : m_json(std::move(json))
{
}

User User::fromJson(const QJsonObject &json)
{
    // A missing or non-string id reads as an empty string, so a numeric id is refused too.
    if (json.value(QLatin1String("id")).toString().isEmpty())
        throw AuthException(0, QStringLiteral("unexpected_failure"),
                            QStringLiteral("The auth answer carries no user id"));
    return User(json);
}

QString User::id() const
{
    return m_json.value(QLatin1String("id")).toString();
}

QString User::email() const
{
    const QJsonValue email = m_json.value(QLatin1String("email"));
    return email.isString() ? email.toString() : QString();
}

QString User::role() const
{
    return m_json.value(QLatin1String("role")).toString();
}

QJsonObject User::userMetadata() const
{
    // A missing or non-object value gives an empty object.
    return m_json.value(QLatin1String("user_metadata")).toObject();
}

QJsonObject User::appMetadata() const
{
    return m_json.value(QLatin1String("app_metadata")).toObject();
}

} // namespace hl::backend
