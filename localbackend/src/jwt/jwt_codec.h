#pragma once

#include "jwt/accepted_tokens.h"
#include "jwt/verified_token.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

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
    // Checks structure, algorithm, signature and (when present) `exp` against `nowSecs`. A token
    // accepted before skips the signature check, never the one of its expiry.
    Verified verify(QByteArrayView token, qint64 nowSecs) const;
    Verified verify(QByteArrayView token) const;

private:
    QByteArray signature(const QByteArray &signingInput) const;

    QByteArray m_secret;
    // Copies of the codec check with the same secret, so they share what they have accepted.
    std::shared_ptr<AcceptedTokens> m_accepted = std::make_shared<AcceptedTokens>();
};

} // namespace hl::localbackend
