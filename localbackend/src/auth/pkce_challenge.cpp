/*
 * Checks a PKCE challenge when it arrives and later tests a verifier against it. fromRequest()
 * returns an empty challenge for a request without PKCE and puts the method in lower case;
 * matches() relies on that, as it compares with "plain" exactly and treats other methods as
 * SHA-256.
 */
#include "auth/pkce_challenge.h"

#include "auth/auth_refusal.h"
#include "jwt/base64url.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace hl::localbackend {

PkceChallenge PkceChallenge::fromRequest(const QString &challenge, const QString &method)
{
    if (challenge.isEmpty() && method.isEmpty())
        return {};
    if (challenge.isEmpty() || method.isEmpty())
        throw AuthRefusal::validationFailed(
            QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!shape.match(challenge).hasMatch())
        throw AuthRefusal::validationFailed(
            QStringLiteral("code challenge has to be between 43 and 128 characters"));
    const QString lowered = method.toLower();
    if (lowered != QLatin1String("s256") && lowered != QLatin1String("plain"))
        throw AuthRefusal::validationFailed(QStringLiteral("code challenge method not supported"));
    return {challenge, lowered};
}

bool PkceChallenge::matches(const QString &verifier) const
{
    if (method == QLatin1String("plain"))
        return verifier == challenge;
    // The digest's 32 bytes make 43 characters of unpadded base64url, the shortest challenge that
    // fromRequest() accepts.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(base64UrlEncode(digest)) == challenge;
}

} // namespace hl::localbackend
