/*
 * Starts each table operation by filling a RestRequest with the shared connection, the
 * percent-encoded table path and the HTTP verb, then wraps it in a RestQuery for the caller to
 * refine and await. Array inserts and both upserts go through writeRows(), which adds the column
 * list and the rule for absent keys; a single-row insert and an update send their object as it is.
 * stream() leaves this path and passes on the table name unencoded.
 */
#include "backend/rest/table_query.h"

#include "backend/client/backend_connection.h"
#include "backend/realtime/realtime_client.h"
#include "backend/realtime/stream_builder.h"

#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace hl::backend {

namespace {

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The union of the rows' keys, in first-seen order, as the server's `columns` parameter wants it.
QString columnList(const QJsonArray &rows)
{
    // For [{"id":1},{"id":2,"text":"x"}] the result is "id","text". Within one row the keys come
    // out sorted, because QJsonObject keeps them so; an element that is not an object adds none.
    QStringList keys;
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!keys.contains(it.key()))
                keys.append(it.key());
        }
    }
    QStringList quoted;
    quoted.reserve(keys.size());
    // The quotes keep a key with a comma in it one name in the joined list.
    for (const QString &key : keys)
        quoted.append(u'"' + key + u'"');
    return quoted.join(u',');
}

} // namespace

TableQuery::TableQuery(std::shared_ptr<const BackendConnection> connection, const QString &table,
                       RealtimeClient *realtime)
    : m_connection(std::move(connection))
    , m_table(table)
    , m_path(QUrl::toPercentEncoding(table))
    , m_realtime(realtime)
{
}

RestRequest TableQuery::request(const QByteArray &verb) const
{
    RestRequest request;
    request.connection = m_connection;
    request.path = m_path;
    request.verb = verb;
    return request;
}

RestRequest TableQuery::writeRows(const QJsonArray &rows) const
{
    RestRequest post = request("POST");
    post.body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    post.query.append(QStringLiteral("columns"), columnList(rows));
    // Goes with the column list: a listed column that a row lacks takes its default instead of
    // null.
    post.addPrefer(QStringLiteral("missing=default"));
    return post;
}

RestQuery TableQuery::select(const QString &columns) const
{
    RestQuery query(request("GET"));
    query.select(columns);
    return query;
}

RestQuery TableQuery::insert(const QJsonObject &row) const
{
    RestRequest post = request("POST");
    post.body = compactJson(row);
    return RestQuery(std::move(post));
}

RestQuery TableQuery::insert(const QJsonArray &rows) const
{
    return RestQuery(writeRows(rows));
}

RestQuery TableQuery::update(const QJsonObject &values) const
{
    RestRequest patch = request("PATCH");
    patch.body = compactJson(values);
    return RestQuery(std::move(patch));
}

RestQuery TableQuery::upsert(const QJsonObject &row, const UpsertOptions &options) const
{
    return upsert(QJsonArray{row}, options);
}

RestQuery TableQuery::upsert(const QJsonArray &rows, const UpsertOptions &options) const
{
    RestRequest post = writeRows(rows);
    post.addPrefer(options.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                            : QStringLiteral("resolution=merge-duplicates"));
    if (!options.onConflict.isEmpty())
        post.query.append(QStringLiteral("on_conflict"), options.onConflict);
    return RestQuery(std::move(post));
}

// Adds no filter of its own; the caller's filters on the returned query decide which rows go.
RestQuery TableQuery::deleteRows() const
{
    return RestQuery(request("DELETE"));
}

StreamBuilder TableQuery::stream(const QStringList &primaryKey) const
{
    // The realtime client is not owned: the QPointer turns null once it is destroyed, so a stream
    // must be asked for while it lives.
    Q_ASSERT_X(m_realtime, "TableQuery::stream", "a live list needs the client's realtime connection");
    return StreamBuilder(*m_realtime, m_connection->network(), m_table, primaryKey);
}

} // namespace hl::backend
