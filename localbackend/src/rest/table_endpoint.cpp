/*
 * Carries out inserts, updates and deletes on one relation and builds the HTTP answer. Each
 * operation checks the body it needs before opening a read-write transaction, then builds its SQL
 * with one SqlText, so that values and placeholders stay numbered together. The statement, still
 * without RETURNING, goes to finishWrite, which executes it, checks the number of rows, sets the
 * headers and ends the transaction. When the client wants the rows back, the write is wrapped in a
 * WITH query and read through SelectBuilder in the same statement.
 */
#include "rest/table_endpoint.h"

#include "rest/read_result.h"
#include "rest/rest_error.h"
#include "rest/select_builder.h"
#include "rest/sql_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace hl::localbackend::rest {

namespace {

QJsonDocument parseBody(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error too; only the details text tells it apart from broken JSON.
    if (error.error != QJsonParseError::NoError)
        throw RestError::badBody(
            QStringLiteral("Empty or invalid json"),
            body.trimmed().isEmpty()
                ? QStringLiteral("The request body is empty")
                : QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

void checkColumns(const Relation &relation, const QStringList &columns)
{
    for (const QString &column : columns) {
        if (!relation.column(column))
            throw RestError::unknownName(
                400, QStringLiteral("PGRST204"),
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                    .arg(column, relation.name));
    }
}

} // namespace

TableEndpoint::TableEndpoint(RestCall &call, const Relation &relation, RequestQuery query)
    : m_call(call), m_relation(relation), m_query(std::move(query))
{
}

// The transaction and the SqlText are references into the calling coroutine, which has to stay
// suspended on this task until it ends. `successStatus` counts fully only without a returned body:
// with one, 201 stays and other codes become 200.
QCoro::Task<HttpResponse> TableEndpoint::finishWrite(AsyncTransaction &transaction, SqlText &sql,
                                                     QString mutation, int successStatus, bool rangeFromZero)
{
    const bool representation = m_call.preferences.returning == Preferences::Return::Representation;
    qint64 rows = 0;
    QByteArray body;
    if (representation) {
        // The filters already chose the rows; only the embeds' own options shape the answer.
        QueryOptions embedOptions = m_query.options;
        // Applying the filters again could lose rows: after setting status to done where status
        // was new, the returned row no longer matches the condition that chose it.
        embedOptions.remove(QString());
        SelectBuilder builder(m_call.schema, sql, embedOptions);
        const SelectBuilder::Level level = builder.build(m_relation, rootAlias, m_query.select);
        // The written rows get the same alias the level was built for, so its expressions fit them
        // unchanged. RETURNING names that alias because a plain * in an update would also return
        // the columns of the joined payload. Placeholders added by the level continue the
        // mutation's numbering, and the parameters are passed once the whole text exists.
        const QString statement =
            QStringLiteral("WITH \"_pgrst_mutation\" AS (%1 RETURNING %2.*) ").arg(mutation, rootAlias) +
            builder.readStatement(level, QStringLiteral("\"_pgrst_mutation\" AS ") + rootAlias, std::nullopt,
                                  0, false, m_call.singular);
        QCoro::Task<PgResult> writing = transaction.exec(statement.toUtf8(), sql.params());
        const ReadResult result = readResult(co_await writing);
        rows = result.rows;
        body = m_call.singular ? result.first : result.array;
    } else {
        QCoro::Task<PgResult> writing = transaction.exec(mutation.toUtf8(), sql.params());
        rows = (co_await writing).affectedRows();
    }
    // Runs after the statement but before endTransaction, so a wrong number of rows throws without
    // reaching the normal end of the transaction.
    if (m_call.singular && rows != 1)
        throw singularError(rows);

    HttpResponse response = representation ? HttpResponse::jsonText(successStatus == 201 ? 201 : 200, body)
                                           : HttpResponse::empty(successStatus);
    if (representation && m_call.singular)
        response.contentType = "application/vnd.pgrst.object+json; charset=utf-8";
    response.withHeader("Content-Range",
                        contentRange(0, rangeFromZero ? rows : 0,
                                     m_call.preferences.count ? std::optional(rows) : std::nullopt));
    if (!m_call.preferences.applied.isEmpty())
        response.withHeader("Preference-Applied", m_call.preferences.applied.join(", "));
    QCoro::Task<void> ending = endTransaction(m_call, transaction);
    // Awaited before returning, so an exception while ending the transaction replaces the prepared
    // success response.
    co_await ending;
    co_return response;
}

QCoro::Task<HttpResponse> TableEndpoint::insert()
{
    const QJsonDocument document = parseBody(m_call.request.body);
    QList<QJsonObject> rows;
    if (document.isObject()) {
        rows << document.object();
    } else if (document.isArray()) {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                throw RestError::badBody(QStringLiteral("All object keys must match"),
                                         QStringLiteral("Every element of the array must be an object"));
            rows << value.toObject();
        }
    } else {
        throw RestError::badBody(QStringLiteral("Empty or invalid json"),
                                 QStringLiteral("Expected a JSON object or an array of objects"));
    }

    QStringList columns = m_query.columns;
    bool someKeysMissing = false;
    // Without an explicit column list the first row's keys decide, and each row must have the same
    // set: [{"a":1},{"b":2}] is refused. With a list, rows may differ and the other branch just
    // notes whether a listed key is absent somewhere.
    if (columns.isEmpty() && !rows.isEmpty()) {
        columns = rows.first().keys();
        const QSet<QString> expected(columns.begin(), columns.end());
        for (const QJsonObject &row : rows) {
            const QStringList keys = row.keys();
            if (QSet<QString>(keys.begin(), keys.end()) != expected)
                throw RestError::badBody(QStringLiteral("All object keys must match"));
        }
    } else {
        for (const QJsonObject &row : rows) {
            for (const QString &column : columns)
                someKeysMissing = someKeysMissing || !row.contains(column);
        }
    }
    checkColumns(m_relation, columns);
    QStringList conflictKeys = m_query.onConflict;
    // An upsert needs conflict columns, taken from the request or else from the primary key.
    // Without a resolution preference the requested ones are neither checked nor used.
    if (m_call.preferences.resolution != Preferences::Resolution::None) {
        if (conflictKeys.isEmpty())
            conflictKeys = m_relation.primaryKey;
        if (conflictKeys.isEmpty())
            throw RestError::badQuery(
                QStringLiteral("There is no primary key or on_conflict column to upsert on"));
        checkColumns(m_relation, conflictKeys);
    }

    QCoro::Task<AsyncTransaction> beginning = beginTransaction(m_call, TransactionAccess::ReadWrite);
    AsyncTransaction transaction = co_await beginning;
    SqlText sql(transaction.handle(), m_call.schema.name);
    const QString target = sql.qualified(m_relation.name);
    // A single object is wrapped in brackets so the SQL below handles one shape, an array. The raw
    // body is sent instead of the parsed document, which leaves the reading of its numbers to
    // PostgreSQL.
    const QByteArray payload = document.isObject() ? '[' + m_call.request.body + ']' : m_call.request.body;
    const QString json = sql.param(payload);

    QStringList quotedColumns;
    QStringList values;
    if (m_call.preferences.missingDefault && someKeysMissing) {
        // Absent keys take the column's default, row by row, instead of NULL.
        for (const QString &column : columns) {
            const QString quoted = sql.identifier(column);
            // The pointer is valid because checkColumns has already accepted each column. The
            // default is placed in the text as an SQL expression, since something like now() must
            // be evaluated. A key that is present with null still gives NULL; only an absent key
            // takes the default.
            const QString fallback = m_relation.column(column)->defaultValue;
            quotedColumns << quoted;
            values << QStringLiteral("CASE WHEN \"_pgrst_j\".e ? %1 THEN \"_pgrst_r\".%2 ELSE %3 END")
                          .arg(sql.param(column), quoted,
                               fallback.isEmpty() ? QStringLiteral("NULL") : fallback);
        }
    } else {
        for (const QString &column : columns) {
            quotedColumns << sql.identifier(column);
            values << QStringLiteral("\"_pgrst_r\".") + quotedColumns.last();
        }
    }
    // json_populate_recordset fills absent keys with NULL and so hides that they were missing. The
    // other form keeps each element beside its record, as jsonb because the `?` key test exists
    // for that type.
    const QString source =
        m_call.preferences.missingDefault && someKeysMissing
            ? QStringLiteral("jsonb_array_elements(%1::jsonb) AS \"_pgrst_j\"(e) CROSS JOIN LATERAL "
                             "jsonb_populate_record(NULL::%2, \"_pgrst_j\".e) AS \"_pgrst_r\"")
                  .arg(json, target)
            : QStringLiteral("json_populate_recordset(NULL::%1, %2::json) AS \"_pgrst_r\"").arg(target, json);
    QString mutation = QStringLiteral("INSERT INTO %1 AS %2").arg(target, rootAlias);
    // With no columns both this list and the select list are empty, and PostgreSQL fills in
    // defaults: [{}] inserts one row, [] none.
    if (!quotedColumns.isEmpty())
        mutation += QStringLiteral(" (%1)").arg(quotedColumns.join(QStringLiteral(", ")));
    mutation += QStringLiteral(" SELECT %1 FROM %2").arg(values.join(QStringLiteral(", ")), source);
    if (m_call.preferences.resolution != Preferences::Resolution::None) {
        QStringList keys;
        for (const QString &key : conflictKeys)
            keys << sql.identifier(key);
        mutation += QStringLiteral(" ON CONFLICT (%1) ").arg(keys.join(QStringLiteral(", ")));
        // DO UPDATE SET needs at least one assignment, so without columns the statement falls back
        // to DO NOTHING. Rows skipped that way are not returned and do not count as affected.
        QStringList assignments;
        for (const QString &quoted : quotedColumns)
            assignments << quoted + QStringLiteral(" = EXCLUDED.") + quoted;
        if (m_call.preferences.resolution == Preferences::Resolution::IgnoreDuplicates ||
            assignments.isEmpty())
            mutation += QStringLiteral("DO NOTHING");
        else
            mutation += QStringLiteral("DO UPDATE SET ") + assignments.join(QStringLiteral(", "));
    }
    QCoro::Task<HttpResponse> finishing = finishWrite(transaction, sql, mutation, 201, false);
    co_return co_await finishing;
}

QCoro::Task<HttpResponse> TableEndpoint::update()
{
    const QJsonDocument document = parseBody(m_call.request.body);
    if (!document.isObject())
        throw RestError::badBody(QStringLiteral("Empty or invalid json"),
                                 QStringLiteral("An update needs one JSON object"));
    const QStringList columns = document.object().keys();
    checkColumns(m_relation, columns);

    QCoro::Task<AsyncTransaction> beginning = beginTransaction(m_call, TransactionAccess::ReadWrite);
    AsyncTransaction transaction = co_await beginning;
    SqlText sql(transaction.handle(), m_call.schema.name);
    SelectBuilder builder(m_call.schema, sql, m_query.options);
    const QString target = sql.qualified(m_relation.name);
    QString where = builder.conditions(m_relation, rootAlias, m_query.options.value(QString()).conditions);
    // Added after the conditions, so with one filter value in $1 the body becomes $2, although it
    // appears earlier in the statement. The numbers follow the order of the calls, not the
    // position in the text.
    const QString json = sql.param(m_call.request.body);

    QStringList assignments;
    for (const QString &column : columns) {
        const QString quoted = sql.identifier(column);
        assignments << quoted + QStringLiteral(" = \"_pgrst_r\".") + quoted;
    }
    // An empty object changes nothing: no row is touched.
    if (assignments.isEmpty())
        assignments
            << QStringLiteral("%1 = %2.%1").arg(sql.identifier(m_relation.columns.first().name), rootAlias);
    // The filter stays behind the false so that its placeholders remain in use: PostgreSQL cannot
    // determine the type of an untyped parameter that the statement never mentions.
    if (columns.isEmpty())
        where = where.isEmpty() ? QStringLiteral("false") : QStringLiteral("false AND (%1)").arg(where);
    // The body gives exactly one record, so joining it does not multiply the target's rows, and
    // each matched row gets the same values.
    QString mutation =
        QStringLiteral("UPDATE %1 AS %2 SET %3 FROM json_populate_record(NULL::%1, %4::json) AS \"_pgrst_r\"")
            .arg(target, rootAlias, assignments.join(QStringLiteral(", ")), json);
    if (!where.isEmpty())
        mutation += QStringLiteral(" WHERE ") + where;
    QCoro::Task<HttpResponse> finishing = finishWrite(transaction, sql, mutation, 204, true);
    co_return co_await finishing;
}

QCoro::Task<HttpResponse> TableEndpoint::remove()
{
    QCoro::Task<AsyncTransaction> beginning = beginTransaction(m_call, TransactionAccess::ReadWrite);
    AsyncTransaction transaction = co_await beginning;
    SqlText sql(transaction.handle(), m_call.schema.name);
    SelectBuilder builder(m_call.schema, sql, m_query.options);
    // These conditions add their values to the same SqlText whose parameters finishWrite sends.
    // With a representation requested, the answer holds the rows as they were before deletion.
    const QString where =
        builder.conditions(m_relation, rootAlias, m_query.options.value(QString()).conditions);
    QString mutation = QStringLiteral("DELETE FROM %1 AS %2").arg(sql.qualified(m_relation.name), rootAlias);
    if (!where.isEmpty())
        mutation += QStringLiteral(" WHERE ") + where;
    QCoro::Task<HttpResponse> finishing = finishWrite(transaction, sql, mutation, 204, false);
    co_return co_await finishing;
}

} // namespace hl::localbackend::rest
