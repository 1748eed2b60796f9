#pragma once

#include "db/sql_params.h"

#include <QString>

#include <libpq-fe.h>

namespace hl::localbackend::rest {

// The alias of a statement's own relation; alias() hands out those of nested levels.
inline const QString rootAlias = QStringLiteral("\"t0\"");

// Collects a statement's parameters while its text is built: every value from a request becomes
// a $n placeholder, every identifier is quoted by libpq.
class SqlText
{
public:
    // `schema` holds the relations and functions qualified() names.
    SqlText(PGconn *connection, QString schema);

    // Adds a parameter and returns its placeholder. Left untyped ("unknown"), PostgreSQL reads
    // it as the type the context needs, the way a quoted literal would be read.
    QString param(const QVariant &value);
    QString identifier(const QString &name) const;
    // "schema"."name"
    QString qualified(const QString &name) const;
    // A fresh alias for a nested query level (t1, t2, ...).
    QString alias(const QString &prefix);

    SqlParams &params() { return m_params; }

private:
    PGconn *m_connection;
    QString m_schema;
    SqlParams m_params;
    int m_aliases = 0;
};

} // namespace hl::localbackend::rest
