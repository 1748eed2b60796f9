/*
 * Answers a caller's claims text from a memo keyed by token, and empties the whole memo before an
 * insert would exceed maxTokens.
 */
#include "rest/claims_texts.h"

namespace hl::localbackend::rest {

QByteArray ClaimsTexts::of(const QByteArray &token, const Caller &caller)
{
    const auto known = m_texts.constFind(token);
    if (known != m_texts.constEnd())
        return *known;
    if (m_texts.size() >= maxTokens)
        m_texts.clear();
    const QByteArray text = caller.claimsJson();
    m_texts.insert(token, text);
    return text;
}

} // namespace hl::localbackend::rest
