/*
 * Makes the two halves of a PKCE exchange: a random secret, and the hash of it that can be sent
 * ahead.
 */
#include "backend/auth/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace hl::backend::pkce {

namespace {

constexpr auto urlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QString generateVerifier(int randomBytes)
{
    QByteArray bytes(randomBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(urlSafe));
}

QString challengeFor(const QString &verifier)
{
    // The hash covers the verifier's base64url text, not the random bytes behind it.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(urlSafe));
}

} // namespace hl::backend::pkce
