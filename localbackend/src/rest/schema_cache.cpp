/*
 * Shares one immutable schema snapshot between threads under a mutex; callers keep the version
 * they got while reload swaps in another.
 */
#include "rest/schema_cache.h"

#include <QMutexLocker>

namespace hl::localbackend::rest {

std::shared_ptr<const SchemaSnapshot> SchemaCache::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_snapshot;
}

std::shared_ptr<const SchemaSnapshot> SchemaCache::reload(PgConnection &connection,
                                                          const std::shared_ptr<const SchemaSnapshot> &seen)
{
    QMutexLocker lock(&m_mutex);
    // Requests that missed on the same snapshot queue on the lock; the first loads, and the others
    // find a different snapshot and take it.
    if (m_snapshot && m_snapshot != seen)
        return m_snapshot;
    m_snapshot = SchemaSnapshot::load(connection, m_schema);
    return m_snapshot;
}

} // namespace hl::localbackend::rest
