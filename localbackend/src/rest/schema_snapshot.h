#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace hl::localbackend {
class PgConnection;
}

namespace hl::localbackend::rest {

struct Column
{
    QString name;
    QString type;         // format_type(), e.g. "text", "uuid[]", "vector(1536)"
    QString defaultValue; // pg_get_expr of the column default, empty when none
};

// A table or view of an exposed schema.
struct Relation
{
    QString name;
    bool isView = false;
    QList<Column> columns;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys; // the primary key included

    const Column *column(const QString &name) const;
    bool isUnique(const QStringList &columns) const;
};

// A foreign key between two relations of one exposed schema, seen from the side that holds it. Keys through a
// view are carried over to the view when it exposes the key's columns unchanged.
struct Relationship
{
    QString constraint;
    QString table; // holds the key
    QStringList columns;
    QString foreignTable; // is referenced
    QStringList foreignColumns;
    bool oneToOne = false; // the key columns are unique in `table`
};

struct FunctionArgument
{
    QString name;
    QString type;
    bool hasDefault = false;
};

struct Function
{
    QString name;
    QList<FunctionArgument> arguments; // input arguments, in order
    QString returnType;
    bool returnsSet = false;
    bool returnsRows = false; // a row type (table, composite or OUT parameters)
    bool returnsVoid = false;
    bool isVolatile = true;

    // One unnamed json/jsonb parameter: it receives the whole request body.
    bool takesWholeBody() const;
};

// What the REST service knows about one exposed schema, read from the catalog.
struct SchemaSnapshot
{
    QString name; // the schema's, e.g. "public"
    QHash<QString, Relation> relations;
    QList<Relationship> relationships;
    QMultiHash<QString, Function> functions;

    static std::shared_ptr<const SchemaSnapshot> load(PgConnection &connection, const QString &schema);
};

} // namespace hl::localbackend::rest
