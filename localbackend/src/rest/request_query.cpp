#include "rest/request_query.h"

#include "rest/rest_error.h"
#include "rest/syntax_parser.h"

namespace hl::localbackend::rest {

namespace {

QStringList splitKey(const QString &key)
{
    QStringList tokens;
    QString current;
    bool quoted = false;
    for (const QChar c : key) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('.') && !quoted) {
            tokens << current;
            current.clear();
            continue;
        }
        current += c;
    }
    tokens << current;
    return tokens;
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
        if (key == QLatin1String("apikey"))
            continue;
        if (argumentNames.contains(key)) {
            query.arguments.append({key, value});
            continue;
        }

        QStringList tokens = splitKey(key);
        const QString last = tokens.takeLast();
        if (last == QLatin1String("order") || last == QLatin1String("limit") ||
            last == QLatin1String("offset")) {
            LevelOptions &options = query.options[tokens.join(QLatin1Char('.'))];
            if (last == QLatin1String("order"))
                options.order = parseOrder(value);
            else if (last == QLatin1String("limit"))
                options.limit = nonNegative(last, value);
            else
                options.offset = nonNegative(last, value);
            continue;
        }
        if (last == QLatin1String("or") || last == QLatin1String("and")) {
            const bool negated = !tokens.isEmpty() && tokens.last() == QLatin1String("not");
            if (negated)
                tokens.removeLast();
            query.options[tokens.join(QLatin1Char('.'))].conditions.append(parseLogicTree(
                last == QLatin1String("or") ? Condition::Kind::Or : Condition::Kind::And, negated, value));
            continue;
        }
        Condition condition;
        condition.filter = parseOperation(parseField(last), value);
        query.options[tokens.join(QLatin1Char('.'))].conditions.append(condition);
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
