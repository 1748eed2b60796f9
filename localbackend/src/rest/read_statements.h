#pragma once

#include "db/sql_params.h"
#include "rest/request_query.h"
#include "rest/schema_snapshot.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace hl::localbackend::rest {

// The statements of plain reads, kept by the shape of their query: the same table, select list,
// order, filter columns and operators, paging and answer form give the same SQL text, and only the
// values differ. A read of a kept shape then skips building its statement: its parameters are the
// request's own filter values, row limit and offset, in that order. Only shapes whose statement
// takes no other parameter are kept (no embedded resources, no JSON paths, filters that pass their
// value on as it is), and a statement is kept only once the parameters its building produced have
// been found to be exactly those. Statements belong to the schema snapshot they were built
// against and go with it. Used on the event-loop thread only.
class ReadStatements
{
public:
    struct Read
    {
        QString shape; // the key of everything the statement's text depends on
        SqlParams params;
    };

    // The snapshot requests now read with; statements built against another one are dropped.
    void useSchema(std::shared_ptr<const SchemaSnapshot> schema);
    // A read's shape and its parameters, or nothing when its statement may take others.
    static std::optional<Read> readOf(const Relation &relation, const RequestQuery &query, qint64 rowLimit,
                                      qint64 offset, bool counted, bool singular);

    const QByteArray *find(const SchemaSnapshot &schema, const QString &shape) const;
    void keep(const SchemaSnapshot &schema, const QString &shape, QByteArray statement);

private:
    // Past this many shapes a client is making up new ones: start again rather than grow.
    static constexpr qsizetype maxStatements = 512;

    std::shared_ptr<const SchemaSnapshot> m_schema;
    QHash<QString, QByteArray> m_statements;
};

} // namespace hl::localbackend::rest
