/*
 * Reads the data of one row change and converts its cells to JSON types using the column list sent
 * along with it. The column types are gathered first, then both the new and the old record are
 * converted cell by cell. Array cells are split into items, and each item goes back through the
 * same cell conversion with the element type. Text that does not fit its column type is kept as it
 * came, so a cell is not lost.
 */
#include "backend/realtime/postgres_change_payload.h"

#include <QHash>
#include <QJsonDocument>

namespace hl::backend {

namespace {

// Items of a text-form array; an unquoted NULL is a null item.
QJsonArray splitArrayText(const QString &inner)
{
    QJsonArray items;
    const auto finish = [&](const QString &text, bool quoted) {
        // Blanks around an unquoted item are dropped; those in a quoted one belong to the value.
        // Likewise "NULL" in quotes stays a text.
        const QString item = quoted ? text : text.trimmed();
        if (!quoted && item == QLatin1String("NULL"))
            items.append(QJsonValue(QJsonValue::Null));
        else
            items.append(item);
    };
    QString current;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (inQuotes) {
            // A backslash makes the next character literal, so `"a\"b"` gives a"b and the inner
            // quote does not end the item.
            if (c == QLatin1Char('\\') && i + 1 < inner.size())
                current += inner.at(++i);
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            // Outlives the closing quote, since finish() runs only at the next comma or at the end
            // and must still know how the item was written.
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            finish(current, wasQuoted);
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // The last item has no comma after it.
    finish(current, wasQuoted);
    return items;
}

QJsonValue convertArray(const QString &elementType, const QString &text)
{
    // Anything not wrapped in braces is returned unchanged as text.
    if (text.size() < 2 || text.front() != QLatin1Char('{') || text.back() != QLatin1Char('}'))
        return text;
    QJsonArray array;
    const QString inner = text.mid(1, text.size() - 2);
    // Without this, `{}` would become an array with one empty text, because splitArrayText()
    // always finishes a last item.
    if (inner.isEmpty())
        return array;
    // For the element type int4, `{1,NULL,3}` splits into "1", null and "3" and becomes [1, null,
    // 3]; convertCell() passes the null through because it is not a string.
    for (const QJsonValue &item : splitArrayText(inner))
        array.append(PostgresChangePayload::convertCell(elementType, item));
    return array;
}

QJsonObject convertRecord(const QJsonObject &record, const QHash<QString, QString> &types)
{
    QJsonObject converted;
    // A column missing from `types` gets an empty type name, which matches no rule in
    // convertCell(), so its value stays as it is.
    for (auto it = record.begin(); it != record.end(); ++it)
        converted.insert(it.key(), PostgresChangePayload::convertCell(types.value(it.key()), it.value()));
    return converted;
}

} // namespace

QJsonValue PostgresChangePayload::convertCell(const QString &type, const QJsonValue &value)
{
    // Values that already have a JSON type, null included, need no conversion.
    if (!value.isString())
        return value;
    const QString text = value.toString();
    // A leading underscore marks an array type: "_int4" holds int4 items.
    if (type.startsWith(QLatin1Char('_')))
        return convertArray(type.mid(1), text);
    if (type == QLatin1String("bool")) {
        if (text == QLatin1String("t") || text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("f") || text == QLatin1String("false"))
            return false;
        return value;
    }
    if (type == QLatin1String("int2") || type == QLatin1String("int4") || type == QLatin1String("int8") ||
        type == QLatin1String("oid")) {
        bool ok = false;
        // Read as a 64-bit integer, not a double, which would round int8 values beyond 2^53, such
        // as 9007199254740993.
        const qint64 number = text.toLongLong(&ok);
        return ok ? QJsonValue(number) : value;
    }
    if (type == QLatin1String("float4") || type == QLatin1String("float8") ||
        type == QLatin1String("numeric")) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? QJsonValue(number) : value;
    }
    // Only whole documents are decoded: a JSON string stored in a json column must stay a string.
    if ((type == QLatin1String("json") || type == QLatin1String("jsonb")) &&
        (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))) {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
        // Text that looks like a document but does not parse is kept as text.
        return value;
    }
    // Index 10 is the place right after a ten-character YYYY-MM-DD date. The length is tested
    // first so that at(10) stays in range.
    if ((type == QLatin1String("timestamp") || type == QLatin1String("timestamptz")) && text.size() > 10 &&
        text.at(10) == QLatin1Char(' ')) {
        QString iso = text;
        iso[10] = QLatin1Char('T');
        return iso;
    }
    return value;
}

std::optional<PostgresChangePayload> PostgresChangePayload::fromData(const QJsonObject &data)
{
    const std::optional<PostgresChangeEvent> type =
        postgresChangeEventFromName(data.value(QStringLiteral("type")).toString());
    // The name lookup also accepts "*", but that is a wish for all kinds and never the kind of one
    // actual change.
    if (!type || *type == PostgresChangeEvent::All)
        return std::nullopt;
    PostgresChangePayload payload;
    payload.schema = data.value(QStringLiteral("schema")).toString();
    payload.table = data.value(QStringLiteral("table")).toString();
    payload.commitTimestamp = data.value(QStringLiteral("commit_timestamp")).toString();
    payload.eventType = *type;
    payload.columns = data.value(QStringLiteral("columns")).toArray();
    payload.errors = data.value(QStringLiteral("errors"));
    // Must be filled before the records are converted, as convertRecord() looks up each cell's
    // type here.
    QHash<QString, QString> types;
    for (const QJsonValue &column : payload.columns) {
        const QJsonObject object = column.toObject();
        types.insert(object.value(QStringLiteral("name")).toString(),
                     object.value(QStringLiteral("type")).toString());
    }
    // An absent record reads as an empty object and so converts to an empty one.
    payload.newRecord = convertRecord(data.value(QStringLiteral("record")).toObject(), types);
    payload.oldRecord = convertRecord(data.value(QStringLiteral("old_record")).toObject(), types);
    return payload;
}

} // namespace hl::backend
