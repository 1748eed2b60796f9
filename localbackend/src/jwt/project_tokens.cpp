/*
 * Sends a token to one of two checks, chosen by the algorithm in its header. The constructor
 * decides which checks exist, and verify refuses a token whose check is absent. The HS256 path
 * ends without suspending, while the other may wait for keys to be fetched and then tries the
 * candidates in turn.
 */
#include "jwt/project_tokens.h"

#include "jwt/jwt_parts.h"

#include <QDateTime>

namespace hl::localbackend {

namespace {

VerifiedToken refused(VerifiedToken::Failure failure)
{
    return {failure, {}};
}

} // namespace

ProjectTokens::ProjectTokens(QByteArray secret, QUrl keySetUrl, KeySetCache::Timing timing)
{
    // An empty secret would accept any token signed with an empty key.
    if (!secret.isEmpty())
        m_secret.emplace(std::move(secret));
    if (keySetUrl.isValid())
        m_keys = std::make_unique<KeySetCache>(std::move(keySetUrl), timing);
}

ProjectTokens::~ProjectTokens() = default;

QCoro::Task<VerifiedToken> ProjectTokens::verify(QByteArray token)
{
    const std::optional<JwtParts> parts = JwtParts::from(token);
    if (!parts)
        co_return refused(VerifiedToken::Failure::Malformed);
    const QString algorithm = parts->algorithm();
    if (algorithm == u"HS256") {
        if (!m_secret)
            co_return refused(VerifiedToken::Failure::BadSignature);
        const VerifiedToken verified = m_secret->verify(token);
        co_return verified;
    }
    // Any other algorithm, `none` included, ends here before a key is looked up.
    if ((algorithm != u"ES256" && algorithm != u"RS256") || !m_keys)
        co_return refused(VerifiedToken::Failure::BadSignature);
    // Named before the co_await: g++ 12 mishandles temporaries built inside one.
    const QString keyId = parts->keyId();
    QCoro::Task<KeySet> fetching = m_keys->keysFor(keyId);
    const KeySet keys = co_await std::move(fetching);
    // One key failing says nothing about the next, so the refusal waits until all have been tried.
    // An empty list refuses the token too.
    for (const PublicKey &key : keys.candidates(algorithm, keyId)) {
        if (key.verifies(parts->signingInput, parts->signature)) {
            // The clock is read after the wait for keys, so a token that ran out meanwhile is
            // judged by the present time.
            const VerifiedToken verified = judgeExpiry(parts->claims, QDateTime::currentSecsSinceEpoch());
            co_return verified;
        }
    }
    co_return refused(VerifiedToken::Failure::BadSignature);
}

} // namespace hl::localbackend
