/*
 * Turns select items, filters and ordering into the text of one PostgreSQL SELECT. build handles
 * one level: it makes the pieces of a Level for a relation and calls embedJoin for each embedded
 * relation, which calls build again for the child and wraps the outcome in a lateral subquery
 * yielding a JSON `body`. levelSelect and readStatement put the pieces together. All levels write
 * through the same m_sql, where filter values, JSON keys and limits become parameters as the text
 * is made. m_options is looked up by the dotted path of embed names, so each level finds its own
 * conditions, order and limit.
 */
#include "rest/select_builder.h"

#include "rest/embed_resolver.h"
#include "rest/read_result.h"
#include "rest/rest_error.h"

#include <QRegularExpression>

namespace hl::localbackend::rest {

namespace {

// Filter operator -> SQL operator for the last branch of filterSql, after `is`, `in` and the text
// searches have been handled. A name that is not listed would give an empty operator, so filters
// must arrive with a known one.
const QHash<QString, QString> comparisons{{QStringLiteral("eq"), QStringLiteral("=")},
                                          {QStringLiteral("neq"), QStringLiteral("<>")},
                                          {QStringLiteral("gt"), QStringLiteral(">")},
                                          {QStringLiteral("gte"), QStringLiteral(">=")},
                                          {QStringLiteral("lt"), QStringLiteral("<")},
                                          {QStringLiteral("lte"), QStringLiteral("<=")},
                                          {QStringLiteral("like"), QStringLiteral("LIKE")},
                                          {QStringLiteral("ilike"), QStringLiteral("ILIKE")},
                                          {QStringLiteral("match"), QStringLiteral("~")},
                                          {QStringLiteral("imatch"), QStringLiteral("~*")},
                                          {QStringLiteral("cs"), QStringLiteral("@>")},
                                          {QStringLiteral("cd"), QStringLiteral("<@")},
                                          {QStringLiteral("ov"), QStringLiteral("&&")},
                                          {QStringLiteral("sl"), QStringLiteral("<<")},
                                          {QStringLiteral("sr"), QStringLiteral(">>")},
                                          {QStringLiteral("nxr"), QStringLiteral("&<")},
                                          {QStringLiteral("nxl"), QStringLiteral("&>")},
                                          {QStringLiteral("adj"), QStringLiteral("-|-")},
                                          {QStringLiteral("isdistinct"), QStringLiteral("IS DISTINCT FROM")}};

// Serves twice in filterSql: membership marks an operator as a text search, and the value is the
// function that parses the search text.
const QHash<QString, QString> textSearchFunctions{
    {QStringLiteral("fts"), QStringLiteral("to_tsquery")},
    {QStringLiteral("plfts"), QStringLiteral("plainto_tsquery")},
    {QStringLiteral("phfts"), QStringLiteral("phraseto_tsquery")},
    {QStringLiteral("wfts"), QStringLiteral("websearch_to_tsquery")}};

// A cast names a type and nothing else: one identifier (optionally an array), or one of the
// standard names made of several words.
QString checkedCast(const QString &cast)
{
    // The cast is put into the statement as text, since a type name cannot be a parameter; this
    // pattern and the list below are what limits it. `int4[]` passes, `numeric(10,2)` is refused.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[\\])?$"));
    static const QStringList multiword{
        QStringLiteral("double precision"),         QStringLiteral("character varying"),
        QStringLiteral("timestamp with time zone"), QStringLiteral("timestamp without time zone"),
        QStringLiteral("time with time zone"),      QStringLiteral("bit varying")};
    // Case and spacing are evened out first, so `Double  Precision` finds its entry in the list.
    // simplified() also drops a trailing newline, which `$` in the pattern would let through.
    const QString normalized = cast.simplified().toLower();
    if (word.match(normalized).hasMatch() || multiword.contains(normalized))
        return normalized;
    throw RestError::badQuery(QStringLiteral("\"failed to parse select (cast %1)\"").arg(cast),
                              QStringLiteral("unexpected input"));
}

// The array literal PostgreSQL reads for `= ANY($n)`: every element quoted.
QString arrayLiteral(const QStringList &elements)
{
    QStringList quoted;
    for (QString element : elements) {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would be doubled too. The quotes around an element keep commas,
        // braces, empty strings and the word NULL as plain data. An empty list gives `{}`, which
        // matches no row.
        element.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted << QLatin1Char('"') + element + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

SelectBuilder::SelectBuilder(const SchemaSnapshot &schema, SqlText &sql, const QueryOptions &options)
    : m_schema(schema), m_sql(sql), m_options(options)
{
}

void SelectBuilder::checkColumn(const Relation &relation, const QString &name) const
{
    // A relation without a column list offers nothing to check against, so every name passes here
    // and PostgreSQL has to judge it.
    if (relation.columns.isEmpty() || relation.column(name))
        return;
    throw RestError::unknownName(400, QStringLiteral("42703"),
                                 QStringLiteral("column %1.%2 does not exist").arg(relation.name, name));
}

QString SelectBuilder::fieldExpression(const Relation &relation, const QString &alias, const Field &field)
{
    checkColumn(relation, field.name);
    QString expression = alias + QLatin1Char('.') + m_sql.identifier(field.name);
    for (const JsonStep &step : field.path) {
        expression += step.asText ? QStringLiteral("->>") : QStringLiteral("->");
        // The `->` operators exist for both integers and text, so the cast on the parameter picks
        // the meaning: `::int` takes an array element, `::text` an object member.
        expression += step.isIndex ? m_sql.param(step.key.toLongLong()) + QStringLiteral("::int")
                                   : m_sql.param(step.key) + QStringLiteral("::text");
    }
    // `::` binds tighter than `->`. Without the parentheses, a cast added by the caller would
    // apply to the JSON key and not to the value found.
    return field.path.isEmpty() ? expression : QLatin1Char('(') + expression + QLatin1Char(')');
}

QString SelectBuilder::filterSql(const QString &expression, const Filter &filter, const Relation &relation)
{
    QString sql;
    const QString &op = filter.op;
    if (op == QLatin1String("is")) {
        const QString value = filter.value.toLower();
        // SQL accepts these tests only as keywords, not as parameters, so the value selects one of
        // the fixed texts. It must be one of the five words, in any letter case, as a miss gives
        // an empty test.
        static const QHash<QString, QString> tests{
            {QStringLiteral("null"), QStringLiteral("IS NULL")},
            {QStringLiteral("not_null"), QStringLiteral("IS NOT NULL")},
            {QStringLiteral("true"), QStringLiteral("IS TRUE")},
            {QStringLiteral("false"), QStringLiteral("IS FALSE")},
            {QStringLiteral("unknown"), QStringLiteral("IS UNKNOWN")}};
        sql = expression + QLatin1Char(' ') + tests.value(value);
    } else if (op == QLatin1String("in")) {
        // The whole list travels as one array parameter, so the statement text does not grow with
        // the number of values.
        sql = expression + QStringLiteral(" = ANY(") + m_sql.param(arrayLiteral(filter.list)) +
              QLatin1Char(')');
    } else if (textSearchFunctions.contains(op)) {
        // The column type tells whether the document is already a tsvector. For a JSON path there
        // is no such type to look up, so the extracted value goes through to_tsvector.
        const Column *column = filter.field.path.isEmpty() ? relation.column(filter.field.name) : nullptr;
        const bool isVector = column && column->type == QLatin1String("tsvector");
        // The language is bound once and its placeholder is used again for the document and the
        // query, so both are parsed with the same configuration. Without a modifier the text is
        // empty and PostgreSQL uses its default configuration.
        const QString language = filter.modifier.isEmpty()
                                     ? QString()
                                     : m_sql.param(filter.modifier) + QStringLiteral("::regconfig, ");
        const QString document =
            isVector ? expression : QStringLiteral("to_tsvector(%1%2)").arg(language, expression);
        sql = QStringLiteral("%1 @@ %2(%3%4)")
                  .arg(document, textSearchFunctions.value(op), language, m_sql.param(filter.value));
    } else {
        QString value = filter.value;
        // `*` stands for `%` in request patterns: `jo*` is sent as `jo%`.
        if (op == QLatin1String("like") || op == QLatin1String("ilike"))
            value.replace(QLatin1Char('*'), QLatin1Char('%'));
        const QString comparison = comparisons.value(op);
        // With these modifiers the value has to be an array literal already: `{a,b}` with eq and
        // any becomes `x = ANY($1)`.
        if (filter.modifier == QLatin1String("any") || filter.modifier == QLatin1String("all")) {
            sql = QStringLiteral("%1 %2 %3(%4)")
                      .arg(expression, comparison, filter.modifier.toUpper(), m_sql.param(value));
        } else {
            sql = expression + QLatin1Char(' ') + comparison + QLatin1Char(' ') + m_sql.param(value);
        }
    }
    // The whole test is wrapped, which works the same for all operators. A comparison with a null
    // column stays null under NOT, so such rows are still left out.
    return filter.negated ? QStringLiteral("NOT (%1)").arg(sql) : sql;
}

QString SelectBuilder::conditionSql(const Relation &relation, const QString &alias,
                                    const Condition &condition, const QList<EmbedJoin> &embeds,
                                    bool *usesEmbeds)
{
    // And/or groups recurse with the same alias and embeds; only leaves yield a test of their own.
    if (condition.kind != Condition::Kind::Leaf) {
        QStringList parts;
        for (const Condition &child : condition.children)
            parts << conditionSql(relation, alias, child, embeds, usesEmbeds);
        // The parentheses keep an OR group together when the caller joins it to other conditions
        // with AND, and let NOT cover the whole group.
        const QString joined = QLatin1Char('(') +
                               parts.join(condition.kind == Condition::Kind::Or ? QStringLiteral(" OR ")
                                                                                : QStringLiteral(" AND ")) +
                               QLatin1Char(')');
        return condition.negated ? QStringLiteral("NOT ") + joined : joined;
    }
    if (!condition.embedPath.isEmpty())
        throw RestError::badQuery(QStringLiteral("\"failed to parse logic tree (%1)\"")
                                      .arg(condition.embedPath.join(QLatin1Char('.'))),
                                  QStringLiteral("only is.null / not.is.null may name an embedded resource"));
    const Filter &filter = condition.filter;
    // `rel=is.null` / `rel=not.is.null` on an embedded resource keeps parents without / with it.
    if (filter.field.path.isEmpty()) {
        // Embeds are looked at before columns, so a name that is both means the embed here. A JSON
        // path rules an embed out.
        for (const EmbedJoin &embed : embeds) {
            if (embed.key != filter.field.name)
                continue;
            const QString value = filter.value.toLower();
            if (filter.op != QLatin1String("is") ||
                (value != QLatin1String("null") && value != QLatin1String("not_null")))
                throw RestError(
                    400, QStringLiteral("PGRST120"),
                    QStringLiteral("Bad operator on the '%1' embedded resource").arg(embed.key),
                    QStringLiteral("Only is null or not is null filters are allowed on embedded resources"));
            *usesEmbeds = true;
            // The two ways of negating cancel out: `is.null` and `not.is.not_null` want parents
            // without the embed, while `not.is.null` and `is.not_null` want those with it.
            const bool wantMissing = (value == QLatin1String("null")) != filter.negated;
            // A to-many body is an empty array when nothing matches, not null, so its length is
            // tested; a to-one body is null in that case.
            if (embed.toMany)
                return QStringLiteral("json_array_length(%1.body) %2 0")
                    .arg(embed.lateralAlias, wantMissing ? QStringLiteral("=") : QStringLiteral(">"));
            return QStringLiteral("%1.body %2")
                .arg(embed.lateralAlias,
                     wantMissing ? QStringLiteral("IS NULL") : QStringLiteral("IS NOT NULL"));
        }
    }
    return filterSql(fieldExpression(relation, alias, filter.field), filter, relation);
}

// Joins the conditions for a statement without embeds. The empty embed list makes every leaf name
// a column, and no conditions give an empty string, so the caller can tell that no WHERE is
// needed.
QString SelectBuilder::conditions(const Relation &relation, const QString &alias,
                                  const QList<Condition> &conditions)
{
    QStringList parts;
    bool usesEmbeds = false;
    for (const Condition &condition : conditions)
        parts << conditionSql(relation, alias, condition, {}, &usesEmbeds);
    return parts.join(QStringLiteral(" AND "));
}

QString SelectBuilder::orderBy(const Relation &relation, const QString &alias, const QList<OrderTerm> &order)
{
    QStringList terms;
    for (const OrderTerm &term : order) {
        QString sql = fieldExpression(relation, alias, term.field);
        sql += term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // With neither choice made, PostgreSQL's default applies: nulls last when ascending, first
        // when descending.
        if (term.nulls == OrderTerm::Nulls::First)
            sql += QStringLiteral(" NULLS FIRST");
        else if (term.nulls == OrderTerm::Nulls::Last)
            sql += QStringLiteral(" NULLS LAST");
        terms << sql;
    }
    return terms.join(QStringLiteral(", "));
}

// Returns the join text for one embedded relation and fills `join`, which build needs to select or
// test the body. It calls build for the child, so nested embeds end up inside this subquery.
QString SelectBuilder::embedJoin(const Relation &parent, const QString &parentAlias, const SelectItem &item,
                                 const QString &path, EmbedJoin &join)
{
    const ResolvedEmbed resolved = resolveEmbed(m_schema, parent, item);
    const Relation &target = *resolved.target;
    const QString childAlias = m_sql.alias(QStringLiteral("t"));
    join.key = item.outputName();
    join.lateralAlias = m_sql.alias(QStringLiteral("e"));
    join.toMany = resolved.toMany;

    // The path names the level in m_options: an embed `items` inside `orders` is found under
    // `orders.items`.
    const QString childPath = path.isEmpty() ? join.key : path + QLatin1Char('.') + join.key;
    Level child =
        build(target, childAlias, item.emptySelect ? QList<SelectItem>() : item.children, childPath);
    // An embed with no output columns still needs a row for each match, because the tests on the
    // body count rows or check for null. The constant column provides it.
    if (child.columns.isEmpty())
        child.columns = QStringLiteral("1 AS \"_\"");
    // The join condition names the parent's alias from inside the subquery, which is what makes
    // LATERAL necessary. It comes first, followed by the child's own conditions.
    QStringList where;
    for (const auto &[parentColumn, targetColumn] : resolved.joinColumns)
        where << childAlias + QLatin1Char('.') + m_sql.identifier(targetColumn) + QStringLiteral(" = ") +
                     parentAlias + QLatin1Char('.') + m_sql.identifier(parentColumn);
    if (!child.where.isEmpty())
        where << child.where;
    child.where = where.join(QStringLiteral(" AND "));

    // Limit and offset go into the inner select, before the rows are gathered into JSON, so they
    // apply to each parent row separately.
    const LevelOptions &options = m_options.value(childPath);
    const QString inner =
        levelSelect(child, m_sql.qualified(target.name) + QStringLiteral(" AS ") + childAlias, options.limit,
                    options.offset);

    // json_agg over no rows gives null, so coalesce turns it into `[]` and the length tests have
    // an array to work on. row_to_json yields no row at all when nothing matches, and the LEFT
    // JOIN below then makes the body null.
    const QString body = resolved.toMany ? QStringLiteral("coalesce(json_agg(\"_pgrst_e\"), '[]')")
                                         : QStringLiteral("row_to_json(\"_pgrst_e\")");
    // ON TRUE is enough because the matching is done inside the subquery. The LEFT JOIN keeps
    // parents without a match; inner embeds drop them later through WHERE.
    return QStringLiteral(" LEFT JOIN LATERAL (SELECT %1 AS body FROM (%2) AS \"_pgrst_e\") AS %3 ON TRUE")
        .arg(body, inner, join.lateralAlias);
}

// Puts the clauses in the order SQL demands and leaves out the empty ones.
QString SelectBuilder::levelSelect(const Level &level, const QString &from, std::optional<qint64> limit,
                                   std::optional<qint64> offset)
{
    QString select = QStringLiteral("SELECT %1 FROM %2%3").arg(level.columns, from, level.joins);
    if (!level.where.isEmpty())
        select += QStringLiteral(" WHERE ") + level.where;
    if (!level.groupBy.isEmpty())
        select += QStringLiteral(" GROUP BY ") + level.groupBy;
    if (!level.orderBy.isEmpty())
        select += QStringLiteral(" ORDER BY ") + level.orderBy;
    // The optional is tested, not the number, so a limit of 0 is written and returns no rows. An
    // offset of 0 changes nothing and is dropped.
    if (limit)
        select += QStringLiteral(" LIMIT ") + m_sql.param(*limit);
    if (offset && *offset > 0)
        select += QStringLiteral(" OFFSET ") + m_sql.param(*offset);
    return select;
}

// Wraps the level's rows in an outer select whose columns come from readResultColumns. `total`
// stays empty unless a count was asked for.
QString SelectBuilder::readStatement(const Level &level, const QString &from, std::optional<qint64> limit,
                                     qint64 offset, bool counted, bool withFirst)
{
    const QString rows = levelSelect(level, from, limit, offset);
    QString total;
    if (counted) {
        // The count repeats the source and WHERE but not limit and offset, so it covers all
        // matching rows and not just the page. It takes filterJoins in place of joins, since just
        // the embeds that WHERE mentions are needed. The repeated placeholders refer to values
        // that are already bound.
        total = QStringLiteral("(SELECT count(*) FROM %1%2").arg(from, level.filterJoins);
        if (!level.where.isEmpty())
            total += QStringLiteral(" WHERE ") + level.where;
        total += QLatin1Char(')');
    }
    return QStringLiteral("SELECT %1 FROM (%2) AS \"_pgrst_row\"").arg(readResultColumns(total, withFirst), rows);
}

// Goes through the select items first and the conditions after them, since a condition may refer
// to an embed that has to be joined by then.
SelectBuilder::Level SelectBuilder::build(const Relation &relation, const QString &alias,
                                          const QList<SelectItem> &items, const QString &path)
{
    Level level;
    QStringList columns;
    QStringList groupBy;
    bool hasAggregate = false;
    QList<EmbedJoin> embeds;
    QStringList whereParts;

    for (const SelectItem &item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            columns << alias + QStringLiteral(".*");
            break;
        case SelectItem::Kind::Column: {
            // A bare `count` inside an embed with no such column counts the related rows.
            if (item.field.name == QLatin1String("count") && item.field.path.isEmpty() &&
                !relation.columns.isEmpty() && !relation.column(QStringLiteral("count"))) {
                // Reached only if the relation has a known column list without `count`; a real
                // column of that name is selected like any other. The default output name is
                // `count`.
                hasAggregate = true;
                columns << QStringLiteral("count(*) AS ") +
                               m_sql.identifier(item.alias.isEmpty() ? QStringLiteral("count") : item.alias);
                break;
            }
            QString expression = fieldExpression(relation, alias, item.field);
            if (!item.cast.isEmpty())
                expression += QStringLiteral("::") + checkedCast(item.cast);
            columns << expression + QStringLiteral(" AS ") + m_sql.identifier(item.outputName());
            // The size after appending is the column's position, counted from 1: for
            // `status,amount.sum()` the list becomes `1`. Calling fieldExpression again for the
            // grouping would bind JSON keys as new parameters, and PostgreSQL would no longer see
            // the same expression.
            groupBy << QString::number(columns.size());
            break;
        }
        case SelectItem::Kind::Aggregate: {
            hasAggregate = true;
            // An aggregate without a field counts rows.
            QString expression = item.field.name.isEmpty()
                                     ? QStringLiteral("count(*)")
                                     : item.aggregate + QLatin1Char('(') +
                                           fieldExpression(relation, alias, item.field) + QLatin1Char(')');
            if (!item.cast.isEmpty())
                expression += QStringLiteral("::") + checkedCast(item.cast);
            columns << expression + QStringLiteral(" AS ") + m_sql.identifier(item.outputName());
            break;
        }
        case SelectItem::Kind::Embed: {
            EmbedJoin join;
            const QString joinSql = embedJoin(relation, alias, item, path, join);
            level.joins += joinSql;
            embeds << join;
            if (item.inner) {
                // An inner embed filters parents through a WHERE test on its body, so the count
                // needs this join as well; otherwise its WHERE would name an unknown alias.
                level.filterJoins += joinSql;
                whereParts << (join.toMany
                                   ? QStringLiteral("json_array_length(%1.body) > 0").arg(join.lateralAlias)
                                   : QStringLiteral("%1.body IS NOT NULL").arg(join.lateralAlias));
            }
            if (item.spread) {
                // Spreading puts the child's values beside the parent's columns, which needs a
                // single child row for each parent.
                if (join.toMany)
                    throw RestError::badQuery(
                        QStringLiteral("A spread operation on '%1' is not possible").arg(item.relation),
                        QStringLiteral("'%1' is not a to-one relationship").arg(item.relation));
                // The values are taken out of the JSON body by output name, so the names must be
                // known here and a star cannot be expanded. They come out as JSON, and as null
                // when there is no related row.
                for (const SelectItem &child : item.children) {
                    if (child.kind == SelectItem::Kind::Star)
                        throw RestError::badQuery(QStringLiteral("Spread embeds need their columns named"));
                    columns << QStringLiteral("(%1.body->%2::text) AS %3")
                                   .arg(join.lateralAlias, m_sql.param(child.outputName()),
                                        m_sql.identifier(child.outputName()));
                }
            } else if (!item.emptySelect) {
                // An embed with an empty select adds no column, but its join stays and can still
                // filter parents.
                columns << join.lateralAlias + QStringLiteral(".body AS ") + m_sql.identifier(join.key);
            }
            break;
        }
        }
    }

    const LevelOptions &options = m_options.value(path);
    bool usesEmbeds = false;
    for (const Condition &condition : options.conditions) {
        // A fresh flag for each condition, gathered below, so one condition on an embed is enough
        // to mark the level.
        bool conditionUsesEmbeds = false;
        whereParts << conditionSql(relation, alias, condition, embeds, &conditionUsesEmbeds);
        usesEmbeds = usesEmbeds || conditionUsesEmbeds;
    }
    // A condition can name any embed of this level, so the count then takes all joins. This
    // includes those already added for inner embeds, hence the assignment and not an append.
    if (usesEmbeds)
        level.filterJoins = level.joins;
    level.columns = columns.join(QStringLiteral(", "));
    level.where = whereParts.join(QStringLiteral(" AND "));
    // Without an aggregate the positions are dropped, as grouping would merge equal rows. With
    // aggregates alone the list is empty, no GROUP BY is written, and the result is one row.
    if (hasAggregate)
        level.groupBy = groupBy.join(QStringLiteral(", "));
    level.orderBy = orderBy(relation, alias, options.order);
    return level;
}

} // namespace hl::localbackend::rest
