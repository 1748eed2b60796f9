#pragma once

#include "jwt/verified_token.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::localbackend {

// A compact JWT taken apart for its checks: the decoded header and claims, the text the signature
// covers, and the signature's bytes.
struct JwtParts
{
    QJsonObject header;
    QJsonObject claims;
    QByteArray signingInput;
    QByteArray signature;

    QString algorithm() const;
    // The `kid` header: which of the issuer's keys signed it; empty when the token names none.
    QString keyId() const;

    // None unless the token is three strict base64url parts, the first two of them JSON objects.
    static std::optional<JwtParts> from(const QByteArray &token);
};

// A token whose signature checked out, judged by its `exp` claim (when it has one) against `nowSecs`.
VerifiedToken judgeExpiry(const QJsonObject &claims, qint64 nowSecs);

} // namespace hl::localbackend
