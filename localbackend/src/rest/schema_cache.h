#pragma once

#include "rest/schema_snapshot.h"

#include <QMutex>

#include <memory>

namespace hl::localbackend::rest {

// The current snapshot of one exposed schema, shared by the worker threads; reloaded when a request names
// something the snapshot does not know (the schema may have changed since).
class SchemaCache
{
public:
    explicit SchemaCache(QString schema) : m_schema(std::move(schema)) {}

    std::shared_ptr<const SchemaSnapshot> current() const;
    // Reloads unless another thread did so after `seen` was taken.
    std::shared_ptr<const SchemaSnapshot> reload(PgConnection &connection,
                                                 const std::shared_ptr<const SchemaSnapshot> &seen);

private:
    const QString m_schema;
    mutable QMutex m_mutex;
    std::shared_ptr<const SchemaSnapshot> m_snapshot;
};

} // namespace hl::localbackend::rest
