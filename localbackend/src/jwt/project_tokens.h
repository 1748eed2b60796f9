#pragma once

#include "jwt/jwt_codec.h"
#include "jwt/key_set_cache.h"
#include "jwt/verified_token.h"

#include <QByteArray>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl::localbackend {

// Checks the access tokens a project hands its users, as the project's own APIs do: HS256 tokens
// with the project's JWT secret, ES256 and RS256 tokens with the key their `kid` names in the set
// the project publishes. The algorithm picks the check, never the key: an HS256 token is never
// checked against a published key, nor an ES256 one against the secret. Without a secret HS256
// tokens are refused; without a key-set address, ES256 and RS256 ones.
class ProjectTokens
{
public:
    ProjectTokens(QByteArray secret, QUrl keySetUrl, KeySetCache::Timing timing = {});
    ~ProjectTokens();

    // Structure, algorithm, signature and `exp`.
    QCoro::Task<VerifiedToken> verify(QByteArray token);

private:
    std::optional<JwtCodec> m_secret;
    std::unique_ptr<KeySetCache> m_keys;
};

} // namespace hl::localbackend
