#include "auth/credentials.h"

#include "auth/auth_refusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace hl::localbackend::credentials {

namespace {

constexpr int minimumPasswordLength = 6;

} // namespace

QString normalisedEmail(const QString &email)
{
    const QString normalised = email.trimmed().toLower();
    // The address form HTML forms accept, which is what the hosted service checks too.
    static const QRegularExpression shape(QStringLiteral(
        "^[a-z0-9.!#$%&'*+/"
        "=?^_`{|}~-]+@[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*$"));
    if (normalised.size() > 255 || !shape.match(normalised).hasMatch())
        throw AuthRefusal::validationFailed(
            QStringLiteral("Unable to validate email address: invalid format"));
    return normalised;
}

void checkPasswordStrength(const QString &password)
{
    if (password.isEmpty())
        throw AuthRefusal::validationFailed(QStringLiteral("Password is required"));
    if (password.size() < minimumPasswordLength)
        throw AuthRefusal(
            422, QStringLiteral("weak_password"),
            QStringLiteral("Password should be at least %1 characters.").arg(minimumPasswordLength),
            {{QStringLiteral("weak_password"),
              QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
}

QJsonObject requestObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw AuthRefusal(400, QStringLiteral("bad_json"),
                          QStringLiteral("Could not parse request body as JSON"));
    return document.object();
}

} // namespace hl::localbackend::credentials
