#pragma once

#include <QByteArray>
#include <QString>

namespace hl::localbackend {

// The data folder's secrets.json (mode 0600): the JWT secret and the two project keys signed with
// it. Created on first start. The anon key is public by design; the service key and the secret
// must never be printed or logged.
struct ProjectSecrets
{
    QByteArray jwtSecret;
    QByteArray anonKey;
    QByteArray serviceRoleKey;

    // Reads DIR/secrets.json, creating it when missing. Throws AppException.
    static ProjectSecrets loadOrCreate(const QString &dataDir);
    static QString filePath(const QString &dataDir);
};

} // namespace hl::localbackend
