/*
 * Reads the PostgreSQL catalog and builds a snapshot of one schema: its relations, keys, foreign
 * key relationships and functions. load runs its queries in a fixed order, because later steps use
 * what earlier ones collected. Column numbers are the common currency: the first two queries
 * record which exposed relation shows which base column under which name, and mapsAll then
 * translates the number lists of the constraints into those names. A key or relationship is kept
 * just where every column of it is shown. The small lookups on Relation and Function work on the
 * finished data.
 */
#include "rest/schema_snapshot.h"

#include "db/pg_connection.h"

#include <QSet>

namespace hl::localbackend::rest {

namespace {

// Reads a literal such as `{1,3}` into 1 and 3 by cutting off the two braces and splitting at the
// commas. It has no notion of quotes or nulls, so it fits integer arrays only; `{}` gives an empty
// list.
QList<int> intArray(const QString &text)
{
    QList<int> values;
    const QString inner = text.mid(1, text.size() - 2);
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << part.toInt();
    return values;
}

QStringList textArray(const QString &text)
{
    // Catalog names arrive as a PostgreSQL array literal; names needing quotes come quoted.
    QStringList values;
    // Anything shorter than two characters cannot hold both braces, and the cut below relies on
    // them.
    if (text.size() < 2)
        return values;
    const QString inner = text.mid(1, text.size() - 2);
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character plain text, so `"a\"b"` gives a"b
            // and the inner quote does not end the element.
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current += inner[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            // Only a comma outside quotes gets here and ends an element; one inside quotes was
            // already taken as text above.
            values << current;
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // The last element has no comma after it and is added here. `{}` stays an empty list, while
    // `{""}` gives one empty string, which is how an unnamed function parameter appears among
    // named ones.
    if (!inner.isEmpty() || wasQuoted)
        values << current;
    return values;
}

// How one exposed relation shows the columns of one base relation: attnum -> exposed name.
struct Exposure
{
    QString relation;
    QHash<int, QString> columns;
};

// Translates column numbers to exposed names in the same order, so names[i] belongs to attnums[i].
// On false, `names` may hold a part of the key and must not be used.
bool mapsAll(const Exposure &exposure, const QList<int> &attnums, QStringList &names)
{
    names.clear();
    for (const int attnum : attnums) {
        const auto found = exposure.columns.constFind(attnum);
        if (found == exposure.columns.constEnd())
            return false;
        names << *found;
    }
    return true;
}

// Takes copies, so sorting leaves the caller's lists alone. Columns (2,1) and (1,2) count as the
// same key.
bool sameSet(QList<int> a, QList<int> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

} // namespace

// The pointer leads into `columns` and holds only as long as that list is not changed. An unknown
// name gives nullptr.
const Column *Relation::column(const QString &name) const
{
    for (const Column &column : columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

// Order and repeats in `names` do not matter, but the set must equal a whole key: with a key on
// (a), asking for (a, b) gives false.
bool Relation::isUnique(const QStringList &names) const
{
    const QSet<QString> wanted(names.begin(), names.end());
    for (const QStringList &key : uniqueKeys) {
        if (QSet<QString>(key.begin(), key.end()) == wanted)
            return true;
    }
    return false;
}

bool Function::takesWholeBody() const
{
    // The size test comes first because first() must not be called on an empty list.
    return arguments.size() == 1 && arguments.first().name.isEmpty() &&
           (arguments.first().type == QLatin1String("json") ||
            arguments.first().type == QLatin1String("jsonb"));
}

std::shared_ptr<const SchemaSnapshot> SchemaSnapshot::load(PgConnection &connection, const QString &schema)
{
    auto snapshot = std::make_shared<SchemaSnapshot>();
    snapshot->name = schema;
    const SqlParams inSchema{schema};
    QHash<uint, QString> relationNames; // oid -> exposed name, for the schema's relations
    // Base table oid -> the relations showing its columns: the table itself if it is in the
    // schema, and views of the schema. The base table of a view may be in another schema.
    QHash<uint, QList<Exposure>> exposures;

    // Positive attnums leave out the system columns, and the ordering puts each relation's columns
    // in their table order.
    const PgResult columns = connection.exec(
        "select c.oid, c.relname, c.relkind, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
        "coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
        "left join pg_attrdef d on d.adrelid = c.oid and d.adnum = a.attnum "
        "where n.nspname = $1 and c.relkind in ('r', 'v', 'm', 'f', 'p') order by c.oid, a.attnum",
        inSchema);
    for (int row = 0; row < columns.rowCount(); ++row) {
        const uint oid = columns.text(row, 0).toUInt();
        const QString name = columns.text(row, 1);
        Relation &relation = snapshot->relations[name];
        // operator[] has just created the entry if this is the relation's first row, and the empty
        // name tells so. A table is also entered as an exposure of itself here; views get theirs
        // from the second query.
        if (relation.name.isEmpty()) {
            relation.name = name;
            relation.isView = columns.text(row, 2) == QLatin1String("v");
            relationNames.insert(oid, name);
            if (!relation.isView)
                exposures[oid].append({name, {}});
        }
        relation.columns.append({columns.text(row, 4), columns.text(row, 5), columns.text(row, 6)});
        if (!relation.isView)
            exposures[oid].last().columns.insert(columns.text(row, 3).toInt(), columns.text(row, 4));
    }

    // Which base column each view column shows, from the view's stored query: the target entries
    // carry their origin table and column.
    const PgResult origins = connection.exec(
        "select c.relname, m.x[1], m.x[2]::oid, m.x[3]::int from pg_class c "
        "join pg_namespace n on n.oid = c.relnamespace join pg_rewrite r on r.ev_class = c.oid, "
        "lateral regexp_matches(r.ev_action::text, "
        "':resname (\\S+) :ressortgroupref \\d+ :resorigtbl (\\d+) :resorigcol (\\d+)', 'g') "
        "with ordinality as m(x, ord) "
        "where n.nspname = $1 and c.relkind = 'v' and m.x[2] <> '0' order by c.relname, m.ord",
        inSchema);
    QHash<QString, QHash<QString, QPair<uint, int>>> viewOrigins; // later entries win: the outer target list
    for (int row = 0; row < origins.rowCount(); ++row)
        viewOrigins[origins.text(row, 0)].insert(
            origins.text(row, 1), {origins.text(row, 2).toUInt(), origins.text(row, 3).toInt()});
    for (auto view = viewOrigins.cbegin(); view != viewOrigins.cend(); ++view) {
        const Relation &relation = snapshot->relations[view.key()];
        // One exposure per base table, so a view joining two tables never gets a key pieced
        // together from columns of both.
        QHash<uint, Exposure> byBase;
        for (auto column = view->cbegin(); column != view->cend(); ++column) {
            // The stored query also names columns of nested subqueries; those that the view does
            // not output are skipped.
            if (!relation.column(column.key()))
                continue;
            Exposure &exposure = byBase[column->first];
            exposure.relation = view.key();
            exposure.columns.insert(column->second, column.key());
        }
        for (auto base = byBase.cbegin(); base != byBase.cend(); ++base)
            exposures[base.key()].append(*base);
    }

    // Keys are read for all schemas, since a view can show a table that lives outside this one.
    QHash<uint, QList<QList<int>>> uniqueKeys;
    QHash<uint, QList<int>> primaryKeys;
    const PgResult keys = connection.exec(
        "select conrelid, contype, conkey::int[]::text from pg_constraint where contype in ('p', 'u')");
    for (int row = 0; row < keys.rowCount(); ++row) {
        const uint oid = keys.text(row, 0).toUInt();
        const QList<int> attnums = intArray(keys.text(row, 2));
        // A primary key goes into both hashes, because it is a unique key as well.
        uniqueKeys[oid] << attnums;
        if (keys.text(row, 1) == QLatin1String("p"))
            primaryKeys.insert(oid, attnums);
    }
    for (auto it = exposures.cbegin(); it != exposures.cend(); ++it) {
        for (const Exposure &exposure : *it) {
            Relation &relation = snapshot->relations[exposure.relation];
            QStringList names;
            // mapsAll clears `names` on each call, so one list serves all keys. A view that hides
            // one column of a key does not get that key.
            for (const QList<int> &key : uniqueKeys.value(it.key())) {
                if (mapsAll(exposure, key, names))
                    relation.uniqueKeys << names;
            }
            if (primaryKeys.contains(it.key()) && mapsAll(exposure, primaryKeys.value(it.key()), names))
                relation.primaryKey = names;
        }
    }

    const PgResult foreignKeys = connection.exec(
        "select conname, conrelid, confrelid, conkey::int[]::text, confkey::int[]::text from pg_constraint "
        "where contype = 'f' order by conname");
    for (int row = 0; row < foreignKeys.rowCount(); ++row) {
        const uint table = foreignKeys.text(row, 1).toUInt();
        const uint foreignTable = foreignKeys.text(row, 2).toUInt();
        const QList<int> keyColumns = intArray(foreignKeys.text(row, 3));
        const QList<int> foreignColumns = intArray(foreignKeys.text(row, 4));
        // If the foreign key columns are exactly a unique key of their table, at most one row
        // there can point to a given referenced row. This is decided on base column numbers and so
        // holds for all pairs below.
        bool oneToOne = false;
        for (const QList<int> &key : uniqueKeys.value(table))
            oneToOne = oneToOne || sameSet(key, keyColumns);
        // Every exposure of the holding table is paired with every exposure of the referenced one:
        // a table and one view on each side can give 2 x 2 = 4 relationships. A table that nothing
        // exposes has an empty list and gives none.
        for (const Exposure &from : exposures.value(table)) {
            for (const Exposure &to : exposures.value(foreignTable)) {
                Relationship relationship;
                if (!mapsAll(from, keyColumns, relationship.columns) ||
                    !mapsAll(to, foreignColumns, relationship.foreignColumns))
                    continue;
                relationship.constraint = foreignKeys.text(row, 0);
                relationship.table = from.relation;
                relationship.foreignTable = to.relation;
                relationship.oneToOne = oneToOne;
                snapshot->relationships << relationship;
            }
        }
    }

    const PgResult functions = connection.exec(
        "select p.proname, coalesce(p.proargnames::text, '{}'), coalesce(p.proargmodes::text, '{}'), "
        "array(select format_type(t, null) from unnest(p.proargtypes) as t)::text, p.pronargs, "
        "p.pronargdefaults, "
        "format_type(p.prorettype, null), p.proretset, t.typtype, p.provolatile, "
        "p.prorettype = 'void'::regtype "
        "from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_type t on t.oid = p.prorettype "
        "where n.nspname = $1 and p.prokind = 'f'",
        inSchema);
    for (int row = 0; row < functions.rowCount(); ++row) {
        Function function;
        function.name = functions.text(row, 0);
        const QStringList allNames = textArray(functions.text(row, 1));
        const QStringList modes = textArray(functions.text(row, 2));
        const QStringList inputTypes = textArray(functions.text(row, 3));
        const int inputs = functions.text(row, 4).toInt();
        const int defaults = functions.text(row, 5).toInt();
        bool hasOutParameters = false;
        int input = 0;
        // `i` walks all parameters, `input` just those a caller passes, as the type list has no
        // OUT entries. For (a, OUT b, c DEFAULT 0) there are 2 inputs and 1 default: i=1 is
        // skipped, and i=2 becomes input 1, which has a default since 1 >= 2 - 1.
        for (qsizetype i = 0; i < qMax(allNames.size(), qsizetype(inputs)); ++i) {
            // The catalog stores no modes when all parameters are plain inputs.
            const QString mode = modes.isEmpty() ? QStringLiteral("i") : modes.value(i);
            if (mode == QLatin1String("o") || mode == QLatin1String("t")) {
                hasOutParameters = true;
                continue;
            }
            if (input >= inputs)
                break;
            // Defaults belong to the last inputs, as PostgreSQL wants every input after a
            // defaulted one to have a default too. A missing name comes out empty, which
            // takesWholeBody looks for.
            function.arguments.append(
                {allNames.value(i), inputTypes.value(input), input >= inputs - defaults});
            ++input;
        }
        function.returnType = functions.text(row, 6);
        function.returnsSet = functions.text(row, 7) == QLatin1String("t");
        // A plain `record` result has no known columns; OUT or TABLE parameters supply them.
        function.returnsRows = functions.text(row, 8) == QLatin1String("c") ||
                               (function.returnType == QLatin1String("record") && hasOutParameters);
        function.isVolatile = functions.text(row, 9) == QLatin1String("v");
        function.returnsVoid = functions.text(row, 10) == QLatin1String("t");
        // A multi hash keeps overloads, so one name can lead to several functions.
        snapshot->functions.insert(function.name, function);
    }
    return snapshot;
}

} // namespace hl::localbackend::rest
