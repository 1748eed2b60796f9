/*
 * Turns a JSON listing request into checked settings and shapes database rows into one page of
 * entries. fromJson normalises the prefix and bounds the paging values; folderPrefix gives the
 * string the caller's query must match names against. entries then cuts that prefix off, folds
 * deeper names into folders, filters, sorts and pages in memory. The rows must come from a query
 * using the same folderPrefix, because its length is cut off without comparing the text.
 */
#include "storage/object_listing.h"

#include "db/pg_result.h"
#include "storage/storage_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace hl::localbackend {

namespace {

constexpr int maxLimit = 1500;

const QStringList sortColumns{QStringLiteral("name"), QStringLiteral("updated_at"),
                              QStringLiteral("created_at"), QStringLiteral("last_accessed_at")};

QJsonObject folderEntry(const QString &name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("id"), QJsonValue::Null},
            {QStringLiteral("updated_at"), QJsonValue::Null},
            {QStringLiteral("created_at"), QJsonValue::Null},
            {QStringLiteral("last_accessed_at"), QJsonValue::Null},
            {QStringLiteral("metadata"), QJsonValue::Null}};
}

QJsonObject objectEntry(const QString &name, const PgResult &rows, int row)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("id"), rows.text(row, 1)},
            {QStringLiteral("updated_at"), rows.text(row, 2)},
            {QStringLiteral("created_at"), rows.text(row, 3)},
            {QStringLiteral("last_accessed_at"), rows.text(row, 4)},
            {QStringLiteral("metadata"), QJsonDocument::fromJson(rows.bytes(row, 5)).object()}};
}

// Nulls (folders) after values when ascending, before them when descending, as the database does.
bool comesBefore(const QJsonObject &a, const QJsonObject &b, const QString &column, bool ascending)
{
    if (column == u"name") {
        const QString left = a.value(column).toString();
        const QString right = b.value(column).toString();
        // Names compare without case first, and case only breaks ties, so "a", "B", "c" keep that
        // order although "B" has the smallest code.
        const int folded = left.compare(right, Qt::CaseInsensitive);
        const int order = folded != 0 ? folded : left.compare(right);
        return ascending ? order < 0 : order > 0;
    }
    const QJsonValue left = a.value(column);
    const QJsonValue right = b.value(column);
    // With exactly one null, ascending puts a first if b is the null one, and descending puts a
    // first if a is. Two nulls fall through and compare as equal empty strings.
    if (left.isNull() != right.isNull())
        return ascending ? right.isNull() : left.isNull();
    const int order = left.toString().compare(right.toString());
    return ascending ? order < 0 : order > 0;
}

} // namespace

ListRequest ListRequest::fromJson(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw StorageError::invalidRequest(QStringLiteral("The body must be a JSON object"));
    const QJsonObject json = document.object();

    ListRequest request;
    // Splitting and rejoining drops empty parts, so "/a//b/" becomes "a/b" and "/" becomes the
    // empty prefix for the bucket's top level.
    request.prefix =
        json.value(QLatin1String("prefix")).toString().split(u'/', Qt::SkipEmptyParts).join(u'/');
    // A missing or non-numeric limit becomes 100, 5000 becomes 1500 and -1 becomes 0, which yields
    // an empty page.
    request.limit = std::clamp(json.value(QLatin1String("limit")).toInt(100), 0, maxLimit);
    request.offset = std::max(0, json.value(QLatin1String("offset")).toInt(0));
    request.search = json.value(QLatin1String("search")).toString();
    const QJsonObject sortBy = json.value(QLatin1String("sortBy")).toObject();
    if (sortBy.contains(QLatin1String("column")))
        request.sortColumn = sortBy.value(QLatin1String("column")).toString();
    if (!sortColumns.contains(request.sortColumn))
        throw StorageError::invalidRequest(QStringLiteral("Cannot sort by %1").arg(request.sortColumn));
    request.ascending =
        sortBy.value(QLatin1String("order")).toString(QStringLiteral("asc")).toLower() != u"desc";
    return request;
}

QString ListRequest::folderPrefix() const
{
    return prefix.isEmpty() ? QString() : prefix + u'/';
}

QJsonArray ListRequest::entries(const PgResult &rows) const
{
    const qsizetype skip = folderPrefix().size();
    QList<QJsonObject> entries;
    QSet<QString> folders;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString relative = rows.text(row, 0).mid(skip);
        // With prefix "a", the row "a/b/x.txt" becomes "b/x.txt" and is listed as folder "b";
        // "a/y.txt" has no slash left and is listed as an object. The set keeps a folder with many
        // objects to a single entry.
        const qsizetype slash = relative.indexOf(u'/');
        const QString name = slash < 0 ? relative : relative.left(slash);
        if (!name.startsWith(search, Qt::CaseInsensitive))
            continue;
        if (slash < 0) {
            entries.append(objectEntry(name, rows, row));
        } else if (!folders.contains(name)) {
            folders.insert(name);
            entries.append(folderEntry(name));
        }
    }
    // Sorting and paging must follow the folding, since offset and limit count entries, not rows.
    // The stable sort keeps equal entries, such as folders sorted by a time column, in the order
    // their rows arrived.
    std::stable_sort(entries.begin(), entries.end(), [this](const QJsonObject &a, const QJsonObject &b) {
        return comesBefore(a, b, sortColumn, ascending);
    });

    QJsonArray page;
    for (qsizetype i = offset; i < entries.size() && page.size() < limit; ++i)
        page.append(entries[i]);
    return page;
}

} // namespace hl::localbackend
