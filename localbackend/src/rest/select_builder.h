#pragma once

#include "rest/level_options.h"
#include "rest/query_syntax.h"
#include "rest/schema_snapshot.h"
#include "rest/sql_text.h"

#include <QString>

#include <optional>

namespace hl::localbackend::rest {

// Builds the SQL of reads: columns, casts, JSON paths, aggregates, embedded resources (nested
// lateral subqueries producing JSON), filters and order. Every value becomes a parameter, every
// name is checked against the schema cache and quoted.
class SelectBuilder
{
public:
    // One query level turned into SQL pieces. The result rows' columns are named by the output keys,
    // so that json_agg / row_to_json of a row is the JSON object the client gets.
    struct Level
    {
        QString columns;     // select list
        QString joins;       // LEFT JOIN LATERAL ... for embeds
        QString filterJoins; // the joins the WHERE clause needs (for counting)
        QString where;       // conditions, without WHERE; empty when none
        QString groupBy;     // without GROUP BY
        QString orderBy;     // without ORDER BY
    };

    SelectBuilder(const SchemaSnapshot &schema, SqlText &sql, const QueryOptions &options);

    // `alias` is the SQL alias the level's relation has in its FROM clause. A relation without
    // columns (the rows of a function returning an unnamed type) is not checked.
    Level build(const Relation &relation, const QString &alias, const QList<SelectItem> &items,
                const QString &path = {});
    // A whole read: the level's rows from `from` (a relation or a function call, with the alias the
    // level was built for), paged, as the one row readResult() takes apart; `counted` adds the
    // number of all rows the level's conditions let through, `withFirst` the first row alone.
    QString readStatement(const Level &level, const QString &from, std::optional<qint64> limit, qint64 offset,
                          bool counted, bool withFirst);
    // Only the WHERE conditions of the top level (for writes, which have no embeds in filters).
    QString conditions(const Relation &relation, const QString &alias, const QList<Condition> &conditions);
    QString orderBy(const Relation &relation, const QString &alias, const QList<OrderTerm> &order);

private:
    struct EmbedJoin
    {
        QString key;
        QString lateralAlias;
        bool toMany = false;
    };

    // The one SELECT of a level: columns, joins, conditions, grouping, order and paging.
    QString levelSelect(const Level &level, const QString &from, std::optional<qint64> limit,
                        std::optional<qint64> offset);
    QString fieldExpression(const Relation &relation, const QString &alias, const Field &field);
    QString conditionSql(const Relation &relation, const QString &alias, const Condition &condition,
                         const QList<EmbedJoin> &embeds, bool *usesEmbeds);
    QString filterSql(const QString &expression, const Filter &filter, const Relation &relation);
    QString embedJoin(const Relation &parent, const QString &parentAlias, const SelectItem &item,
                      const QString &path, EmbedJoin &join);
    void checkColumn(const Relation &relation, const QString &name) const;

    const SchemaSnapshot &m_schema;
    SqlText &m_sql;
    const QueryOptions &m_options;
};

} // namespace hl::localbackend::rest
