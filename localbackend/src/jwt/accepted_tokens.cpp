/*
 * Both methods hold the one mutex for their whole run, so a lookup never meets the map while it is
 * being cleared or changed.
 */
#include "jwt/accepted_tokens.h"

#include <QMutexLocker>

namespace hl::localbackend {

std::optional<VerifiedToken> AcceptedTokens::judge(QByteArrayView token, qint64 nowSecs) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_claims.find(token);
    if (found == m_claims.end())
        return std::nullopt;
    return found->second.judgedAt(nowSecs);
}

void AcceptedTokens::remember(const QByteArray &token, TokenClaims claims)
{
    const QMutexLocker lock(&m_mutex);
    // Clearing comes before inserting, so the map never holds more than 1024 tokens.
    if (m_claims.size() >= maxTokens)
        m_claims.clear();
    m_claims.insert_or_assign(token, std::move(claims));
}

} // namespace hl::localbackend
