/*
 * Keeps each role's timeout with a deadline set when it was stored: an entry past it is reported
 * as unknown but stays in the table until remember() replaces it.
 */
#include "db/role_timeouts.h"

namespace hl::localbackend {

RoleTimeouts::RoleTimeouts(std::chrono::milliseconds lifetime) : m_lifetime(lifetime)
{
}

std::optional<QByteArray> RoleTimeouts::known(const QString &role) const
{
    const auto entry = m_entries.constFind(role);
    if (entry == m_entries.constEnd() || entry->freshUntil.hasExpired())
        return std::nullopt;
    return entry->timeout;
}

void RoleTimeouts::remember(const QString &role, const QByteArray &timeout)
{
    m_entries.insert(role, {timeout, QDeadlineTimer(m_lifetime)});
}

} // namespace hl::localbackend
