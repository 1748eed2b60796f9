/*
 * Splits a compact token and decodes its three parts, checking their form only. The work lies in
 * from, which yields a value only when all the parts decode; algorithm and keyId then read the
 * decoded header. judgeExpiry belongs after a signature check, which nothing here performs.
 */
#include "jwt/jwt_parts.h"

#include "jwt/base64url.h"
#include "jwt/token_claims.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QList>

namespace hl::localbackend {

namespace {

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

QString JwtParts::algorithm() const
{
    // A missing `alg`, or one that is no string, reads as empty and so equals no algorithm name.
    return header.value(QStringLiteral("alg")).toString();
}

QString JwtParts::keyId() const
{
    return header.value(QStringLiteral("kid")).toString();
}

std::optional<JwtParts> JwtParts::from(const QByteArray &token)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto header = decodeObject(parts[0]);
    const auto claims = decodeObject(parts[1]);
    const auto signature = base64UrlDecode(parts[2]);
    if (!header || !claims || !signature)
        return std::nullopt;
    // The signature covers the parts as they were sent, so their encoded text is joined again;
    // writing the JSON anew could give other bytes.
    return JwtParts{*header, *claims, parts[0] + '.' + parts[1], *signature};
}

VerifiedToken judgeExpiry(const QJsonObject &claims, qint64 nowSecs)
{
    return TokenClaims::read(claims).judgedAt(nowSecs);
}

} // namespace hl::localbackend
