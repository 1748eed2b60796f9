/*
 * Draws one-time tokens from the system's random generator and turns a token into the digest under
 * which callers store it and look it up again.
 */
#include "auth/random_token.h"

#include "jwt/base64url.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace hl::localbackend {

QString randomToken(int bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QString::fromLatin1(base64UrlEncode(random));
}

QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace hl::localbackend
