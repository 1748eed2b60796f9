/*
 * Keeps the entries in a list for their order and a hash from key to list position for lookup.
 * Positions stay valid because entries are only appended or changed in place.
 */
#include "base/config/env_map.h"

namespace hl {

void EnvMap::insert(const QString &key, const QString &value)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_entries[*found].value = value;
        return;
    }
    // The size before the append is the new entry's position, so this must come first.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, value});
}

std::optional<QString> EnvMap::value(const QString &key) const
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return std::nullopt;
    return m_entries[*found].value;
}

QStringList EnvMap::keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        keys.append(entry.key);
    return keys;
}

} // namespace hl
