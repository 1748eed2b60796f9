/*
 * Keeps a project's JWT secret, and the two keys signed with it, in one JSON file in the data
 * folder. The first call makes all three and later calls read them back, so keys already given to
 * clients stay valid across restarts. They belong together: a key verifies only against the secret
 * that signed it, so a file lacking one of them is refused rather than filled in.
 */
#include "core/project_secrets.h"

#include "base/error/app_exception.h"
#include "jwt/jwt_codec.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

namespace hl::localbackend {

namespace {

// Ten years: the keys are meant to outlive any development data folder.
constexpr qint64 keyLifetimeSecs = 10LL * 365 * 24 * 3600;

QByteArray randomSecret()
{
    // 32 bytes become 64 hex characters, plain ASCII that passes through the JSON file and UTF-8
    // conversion unchanged.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

QByteArray projectKey(const JwtCodec &codec, const QString &role, qint64 now)
{
    // Times are in seconds: `exp` is `iat` plus 315,360,000. Both keys get the same `now`, so they
    // differ only in role and signature.
    return codec.sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("supabase")},
                                  {QStringLiteral("role"), role},
                                  {QStringLiteral("iat"), now},
                                  {QStringLiteral("exp"), now + keyLifetimeSecs}});
}

} // namespace

QString ProjectSecrets::filePath(const QString &dataDir)
{
    return dataDir + QStringLiteral("/secrets.json");
}

ProjectSecrets ProjectSecrets::loadOrCreate(const QString &dataDir)
{
    const QString path = filePath(dataDir);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        // Text that is not valid JSON gives an empty object, and so ends in the same error as a
        // missing value.
        const QJsonObject json = QJsonDocument::fromJson(existing.readAll()).object();
        ProjectSecrets secrets{json.value(QStringLiteral("jwt_secret")).toString().toUtf8(),
                               json.value(QStringLiteral("anon_key")).toString().toUtf8(),
                               json.value(QStringLiteral("service_role_key")).toString().toUtf8()};
        if (secrets.jwtSecret.isEmpty() || secrets.anonKey.isEmpty() || secrets.serviceRoleKey.isEmpty())
            throw AppException(QStringLiteral("%1 is incomplete; remove it to create new keys").arg(path));
        return secrets;
    }

    ProjectSecrets secrets;
    secrets.jwtSecret = randomSecret();
    const JwtCodec codec(secrets.jwtSecret);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    secrets.anonKey = projectKey(codec, QStringLiteral("anon"), now);
    secrets.serviceRoleKey = projectKey(codec, QStringLiteral("service_role"), now);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppException(QStringLiteral("Cannot write %1").arg(path));
    // Narrowed to the owner before the content is written, since whoever holds the secret can sign
    // a token for any role.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("jwt_secret"), QString::fromUtf8(secrets.jwtSecret)},
                                         {QStringLiteral("anon_key"), QString::fromUtf8(secrets.anonKey)},
                                         {QStringLiteral("service_role_key"),
                                          QString::fromUtf8(secrets.serviceRoleKey)}})
                   .toJson());
    // Fails as well when the write() above did, so that result needs no check of its own.
    if (!file.commit())
        throw AppException(QStringLiteral("Cannot write %1").arg(path));
    return secrets;
}

} // namespace hl::localbackend
