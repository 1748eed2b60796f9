#pragma once

#include "jwt/verified_token.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace hl::localbackend {

// Signs and verifies the HS256 tokens every service of the local backend shares: the anon and
// service_role keys, and the access tokens the auth service hands out.
class JwtCodec
{
public:
    using Failure = VerifiedToken::Failure;
    using Verified = VerifiedToken;

    explicit JwtCodec(QByteArray secret);

    QByteArray sign(const QJsonObject &claims) const;
    // Checks structure, algorithm, signature and (when present) `exp` against `nowSecs`.
    Verified verify(const QByteArray &token, qint64 nowSecs) const;
    Verified verify(const QByteArray &token) const;

private:
    QByteArray signature(const QByteArray &signingInput) const;

    QByteArray m_secret;
};

} // namespace hl::localbackend
