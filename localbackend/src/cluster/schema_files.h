#pragma once

#include "db/pg_connection.h"

#include <QString>

namespace hl::localbackend {

// Applies the compiled-in SQL: the local platform layer (:/platform) then the product's migrations
// (:/migrations), each folder in file-name order, as superuser. Each file runs once per cluster, in
// a transaction of its own, and is recorded with its checksum in localbackend.applied_files. A
// failing file stops everything with its name, line and PostgreSQL's message (AppException).
class SchemaFiles
{
public:
    explicit SchemaFiles(PgConnection &connection);

    // Returns how many files were applied now.
    int apply();

private:
    int applyFolder(const QString &resourceDir, const QString &kind);

    PgConnection &m_connection;
};

} // namespace hl::localbackend
