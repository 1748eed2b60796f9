#include "jwt/jwt_codec.h"

#include "jwt/base64url.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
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

std::optional<QJsonObject> decodeObject(const QByteArray &part)
{
    const auto bytes = base64UrlDecode(part);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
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

JwtCodec::Verified JwtCodec::verify(const QByteArray &token) const
{
    return verify(token, QDateTime::currentSecsSinceEpoch());
}

JwtCodec::Verified JwtCodec::verify(const QByteArray &token, qint64 nowSecs) const
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return {Failure::Malformed, {}};
    const auto header = decodeObject(parts[0]);
    const auto claims = decodeObject(parts[1]);
    const auto givenSignature = base64UrlDecode(parts[2]);
    if (!header || !claims || !givenSignature)
        return {Failure::Malformed, {}};
    // Only HS256: accepting "none" or another algorithm named by the token would let it choose its check.
    if (header->value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return {Failure::BadSignature, {}};
    if (!sameBytes(signature(parts[0] + '.' + parts[1]), *givenSignature))
        return {Failure::BadSignature, {}};
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    if (!exp.isUndefined() && !exp.isNull()) {
        if (!exp.isDouble())
            return {Failure::Malformed, {}};
        if (static_cast<qint64>(exp.toDouble()) <= nowSecs)
            return {Failure::Expired, *claims};
    }
    return {Failure::None, *claims};
}

QByteArray JwtCodec::signature(const QByteArray &signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256);
}

} // namespace hl::localbackend
