#include "auth/credentials.h"

#include "auth/auth_refusal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace hl::localbackend::credentials {

namespace {

constexpr int minimumPasswordLength = 6;
// The password hash reads no more than this many bytes: a longer password would be cut, and every
// password that starts the same would sign in.
constexpr qsizetype maximumPasswordBytes = 72;

AuthRefusal weakPassword(const QString &message)
{
    return AuthRefusal(422, QStringLiteral("weak_password"), message,
                       {{QStringLiteral("weak_password"),
                         QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
}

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
        throw weakPassword(
            QStringLiteral("Password should be at least %1 characters.").arg(minimumPasswordLength));
    if (isLongerThanHashed(password))
        throw weakPassword(
            QStringLiteral("Password cannot be longer than %1 characters").arg(maximumPasswordBytes));
}

bool isLongerThanHashed(const QString &password)
{
    return password.toUtf8().size() > maximumPasswordBytes;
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
