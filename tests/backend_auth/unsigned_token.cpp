/*
 * Builds a token in JWT form: fixed header and signature texts around a base64url payload,
 * unpadded as the format requires, holding only `exp`.
 */
#include "unsigned_token.h"

#include <QJsonDocument>
#include <QJsonObject>

QString unsignedTokenExpiringAt(qint64 exp)
{
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("exp"), exp}}).toJson(QJsonDocument::Compact);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(
               payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2ln");
}
