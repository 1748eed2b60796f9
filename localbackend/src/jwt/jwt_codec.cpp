#include "jwt/jwt_codec.h"

#include "jwt/base64url.h"
#include "jwt/jwt_parts.h"
#include "jwt/token_claims.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace hl::localbackend {

namespace {

// Constant time, so that a forged signature learns nothing from how long the check took.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

JwtCodec::JwtCodec(QByteArray secret) : m_secret(std::move(secret))
{
}

QByteArray JwtCodec::sign(const QJsonObject &claims) const
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput = base64UrlEncode(QJsonDocument(header).toJson(QJsonDocument::Compact)) +
                                    '.' +
                                    base64UrlEncode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return signingInput + '.' + base64UrlEncode(signature(signingInput));
}

JwtCodec::Verified JwtCodec::verify(QByteArrayView token) const
{
    return verify(token, QDateTime::currentSecsSinceEpoch());
}

JwtCodec::Verified JwtCodec::verify(QByteArrayView token, qint64 nowSecs) const
{
    if (std::optional<Verified> known = m_accepted->judge(token, nowSecs))
        return *std::move(known);
    const QByteArray bytes = token.toByteArray();
    const std::optional<JwtParts> parts = JwtParts::from(bytes);
    if (!parts)
        return {Failure::Malformed, {}};
    // Only HS256: accepting "none" or another algorithm named by the token would let it choose its check.
    if (parts->algorithm() != QLatin1String("HS256"))
        return {Failure::BadSignature, {}};
    if (!sameBytes(signature(parts->signingInput), parts->signature))
        return {Failure::BadSignature, {}};
    TokenClaims claims = TokenClaims::read(parts->claims);
    // Made once here rather than for each request that hands the claims to the database.
    claims.json = QJsonDocument(parts->claims).toJson(QJsonDocument::Compact);
    Verified verified = claims.judgedAt(nowSecs);
    m_accepted->remember(bytes, std::move(claims));
    return verified;
}

QByteArray JwtCodec::signature(const QByteArray &signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
}

} // namespace hl::localbackend
