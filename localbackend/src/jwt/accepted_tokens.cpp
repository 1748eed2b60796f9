#include "jwt/accepted_tokens.h"

#include <QMutexLocker>

namespace hl::localbackend {

std::optional<QJsonObject> AcceptedTokens::claimsOf(const QByteArray &token) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_claims.constFind(token);
    if (found == m_claims.constEnd())
        return std::nullopt;
    return *found;
}

void AcceptedTokens::remember(const QByteArray &token, const QJsonObject &claims)
{
    const QMutexLocker lock(&m_mutex);
    if (m_claims.size() >= maxTokens)
        m_claims.clear();
    m_claims.insert(token, claims);
}

} // namespace hl::localbackend
