#include "rest/table_read.h"

#include "db/database_error.h"
#include "rest/read_result.h"
#include "rest/rest_error.h"
#include "rest/select_builder.h"
#include "rest/sql_text.h"

namespace hl::localbackend::rest {

namespace {

// The rows a read asks for: the query's limit and offset, narrowed by a `Range` header.
struct Page
{
    qint64 offset = 0;
    qint64 rowLimit = 0;
};

// The `Range: 0-9` request header, as offset and limit.
void applyRangeHeader(const HttpRequest &request, qint64 &offset, std::optional<qint64> &limit)
{
    const QByteArray range = request.header(QByteArrayLiteral("range")).trimmed();
    if (range.isEmpty())
        return;
    const QByteArray spec = range.startsWith("items=") ? range.mid(6) : range;
    const qsizetype dash = spec.indexOf('-');
    bool startOk = false;
    const qint64 start = spec.left(dash).toLongLong(&startOk);
    if (dash < 0 || !startOk || start < 0)
        return;
    offset = qMax(offset, start);
    bool endOk = false;
    const qint64 end = spec.mid(dash + 1).toLongLong(&endOk);
    if (endOk && end >= start)
        limit = limit ? qMin(*limit, end - start + 1) : end - start + 1;
}

Page pageOf(const RestCall &call, const RequestQuery &query)
{
    const LevelOptions &top = query.options.value(QString());
    qint64 offset = top.offset.value_or(0);
    std::optional<qint64> limit = top.limit;
    applyRangeHeader(call.request, offset, limit);
    return {offset, call.rowLimit(limit)};
}

struct Statement
{
    QByteArray text;
    SqlParams params;
};

// The read's statement: the one kept for its shape, else built now (and kept when its shape allows).
// Out of the coroutine, so that the building's locals take no room in its frame.
Statement statementOf(const RestCall &call, const Relation &relation, const RequestQuery &query,
                      ReadStatements &statements, PGconn *connection, const Page &page)
{
    std::optional<ReadStatements::Read> shaped = ReadStatements::readOf(
        relation, query, page.rowLimit, page.offset, call.preferences.count, call.singular);
    if (shaped) {
        if (const QByteArray *kept = statements.find(call.schema, shaped->shape))
            return {*kept, std::move(shaped->params)};
    }
    SqlText sql(connection, call.schema.name);
    SelectBuilder builder(call.schema, sql, query.options);
    const SelectBuilder::Level level = builder.build(relation, rootAlias, query.select);
    const QString source = sql.qualified(relation.name) + QStringLiteral(" AS ") + rootAlias;
    Statement statement{
        builder
            .readStatement(level, source, page.rowLimit, page.offset, call.preferences.count, call.singular)
            .toUtf8(),
        std::move(sql.params())};
    if (shaped && statement.params == shaped->params)
        statements.keep(call.schema, shaped->shape, statement.text);
    return statement;
}

} // namespace

QCoro::Task<HttpResponse> readTable(RestCall call, const Relation &relation, RequestQuery query,
                                    ReadStatements &statements)
{
    try {
        QCoro::Task<AsyncTransaction> beginning =
            beginTransaction(call, TransactionAccess::ReadOnly, TransactionSpan::OneStatement);
        AsyncTransaction transaction = co_await beginning;
        const Page page = pageOf(call, query);
        Statement statement = statementOf(call, relation, query, statements, transaction.handle(), page);
        // A read is one statement: it goes out with the caller's settings in one round trip.
        QCoro::Task<PgResult> reading =
            transaction.execAndCommit(std::move(statement.text), std::move(statement.params));
        const ReadResult result = readResult(co_await reading);
        co_return readResponse(call, result, page.offset);
    } catch (const DatabaseError &error) {
        throw RestError::fromDatabase(error, call.anonymous());
    }
}

} // namespace hl::localbackend::rest
