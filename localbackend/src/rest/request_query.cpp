/*
 * Turns the key and value pairs of a query string into a RequestQuery, testing each key in a fixed
 * order: whole-key parameters, function arguments, then keys whose last part is an option or a
 * logic operator, and finally column filters. For the last two groups, the part before the last
 * unquoted dot picks the level in options that receives the result. levelPaths walks the select
 * tree so that a caller can compare those levels with what was selected.
 */
#include "rest/request_query.h"

#include "rest/rest_error.h"
#include "rest/syntax_parser.h"

namespace hl::localbackend::rest {

namespace {

// Where the last '.' outside double quotes is in a parameter's key, or -1: what follows it names
// the column or the option, what precedes it the embedded resource it applies to.
qsizetype lastSeparator(QStringView key)
{
    qsizetype last = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == u'"')
            quoted = !quoted;
        else if (key[i] == u'.' && !quoted)
            last = i;
    }
    return last;
}

qint64 nonNegative(const QString &name, const QString &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 0)
        throw RestError::badQuery(QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(name, value),
                                  QStringLiteral("unexpected input"));
    return number;
}

void collectPaths(const QList<SelectItem> &items, const QString &prefix, QSet<QString> &paths)
{
    for (const SelectItem &item : items) {
        if (item.kind != SelectItem::Kind::Embed)
            continue;
        // Paths use output names, so an embed with an alias is addressed by it: a:roles(actors(*))
        // yields 'a' and 'a.actors'.
        const QString path =
            prefix.isEmpty() ? item.outputName() : prefix + QLatin1Char('.') + item.outputName();
        paths.insert(path);
        collectPaths(item.children, path, paths);
    }
}

} // namespace

RequestQuery RequestQuery::parse(const QList<QPair<QString, QString>> &items,
                                 const QSet<QString> &argumentNames)
{
    RequestQuery query;
    query.select = {SelectItem{SelectItem::Kind::Star}};
    for (const auto &[key, value] : items) {
        if (key == QLatin1String("select")) {
            // `*`, what most clients ask for, is the list already.
            if (value != QLatin1String("*"))
                query.select = parseSelect(value);
            query.selectGiven = true;
            query.selectText = value;
            continue;
        }
        if (key == QLatin1String("columns")) {
            query.columns = parseNameList(value);
            continue;
        }
        if (key == QLatin1String("on_conflict")) {
            query.onConflict = parseNameList(value);
            continue;
        }
        // Taken out here because a key no branch claims would be parsed as a column filter.
        if (key == QLatin1String("apikey"))
            continue;
        // Standing before the split, this keeps an argument named 'limit' from being read as
        // paging; one named 'select' never gets here.
        if (argumentNames.contains(key)) {
            query.arguments.append({key, value});
            continue;
        }

        const qsizetype separator = lastSeparator(key);
        const QString last = separator < 0 ? key : key.mid(separator + 1);
        // 'roles.actors.order' splits into 'order' and 'roles.actors'; a key without a dot has
        // separator -1, which qMax turns into the empty top-level path.
        QStringView path = QStringView(key).left(qMax(separator, 0));
        if (last == QLatin1String("order") || last == QLatin1String("limit") ||
            last == QLatin1String("offset")) {
            LevelOptions &options = query.options[path];
            if (last == QLatin1String("order"))
                options.order = parseOrder(value);
            else if (last == QLatin1String("limit"))
                options.limit = nonNegative(last, value);
            else
                options.offset = nonNegative(last, value);
            continue;
        }
        if (last == QLatin1String("or") || last == QLatin1String("and")) {
            const qsizetype before = lastSeparator(path);
            // For 'roles.not.or' the path is 'roles.not' and before is 5, so the 'not' is cut off
            // and 'roles' remains; for 'not.or' before is -1 and the path becomes empty.
            const bool negated = separator >= 0 && path.mid(before + 1) == u"not";
            if (negated)
                path = path.left(qMax(before, 0));
            query.options[path].conditions.append(parseLogicTree(
                last == QLatin1String("or") ? Condition::Kind::Or : Condition::Kind::And, negated, value));
            continue;
        }
        Condition condition;
        condition.filter = parseOperation(parseField(last), value);
        // Filters add up, so age=gt.5&age=lt.9 keeps both conditions, whereas a repeated order or
        // limit replaces the earlier one.
        query.options[path].conditions.append(std::move(condition));
    }
    return query;
}

QSet<QString> RequestQuery::levelPaths() const
{
    QSet<QString> paths{QString()};
    collectPaths(select, {}, paths);
    return paths;
}

} // namespace hl::localbackend::rest
