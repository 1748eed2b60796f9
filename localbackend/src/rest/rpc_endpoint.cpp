/*
 * Calls a database function for an HTTP request and shapes its result as a response. The arguments
 * are gathered into one JSON object, whose names select exactly one overload from the schema
 * snapshot. The call is then built as SQL text with bound parameters and run inside a transaction.
 * Void, scalar, scalar-set and row results each have their own statement, but all of them leave
 * through finish, which ends the transaction before the response is returned.
 */
#include "rest/rpc_endpoint.h"

#include "rest/read_result.h"
#include "rest/request_query.h"
#include "rest/rest_error.h"
#include "rest/select_builder.h"
#include "rest/sql_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace hl::localbackend::rest {

namespace {

// Decides whether an overload fits the names sent: each argument without a default must be
// present, and no name may be unknown. With arguments a and b, where b has a default, {a} fits,
// {b} lacks a, and {a, c} fails on c. A function taking the whole body ignores names and fits only
// a POST whose body is a JSON object.
bool accepts(const Function &function, const QStringList &names, bool wholeBody)
{
    if (function.takesWholeBody())
        return wholeBody;
    QSet<QString> known;
    for (const FunctionArgument &argument : function.arguments) {
        known.insert(argument.name);
        if (!argument.hasDefault && !names.contains(argument.name))
            return false;
    }
    for (const QString &name : names) {
        if (!known.contains(name))
            return false;
    }
    return true;
}

QString signature(const QString &schema, const QString &name, const QStringList &arguments)
{
    return QStringLiteral("%1.%2(%3)").arg(schema, name, arguments.join(QStringLiteral(", ")));
}

} // namespace

// Keeps a reference to the call, which must therefore outlive the endpoint and its running
// coroutine.
RpcEndpoint::RpcEndpoint(RestCall &call, const QString &functionName)
    : m_call(call), m_functionName(functionName)
{
}

QCoro::Task<HttpResponse> RpcEndpoint::call()
{
    const HttpRequest &request = m_call.request;
    const bool viaPost = request.method == "POST";
    const QList<Function> candidates = m_call.schema.functions.values(m_functionName);
    QSet<QString> argumentNames;
    for (const Function &function : candidates) {
        for (const FunctionArgument &argument : function.arguments)
            argumentNames.insert(argument.name);
    }
    // In a GET, arguments share the query string with options such as select. The names of all
    // overloads are passed because the overload itself is chosen only later, from the names
    // actually found.
    RequestQuery query = RequestQuery::parse(request.queryItems(), viaPost ? QSet<QString>() : argumentNames);

    // The arguments, as one JSON object for json_to_record.
    QByteArray argumentsJson = "{}";
    QStringList names;
    // Stays false for GET, for an empty body and for a scalar body, so a function taking the whole
    // body does not match those.
    bool wholeBody = false;
    if (viaPost) {
        const QByteArray body = request.body.trimmed();
        if (!body.isEmpty()) {
            // Wrapped in an array, so that a bare null or number parses too.
            QJsonParseError error;
            // The size check rejects a body such as "1,2", which is valid only once wrapped. One
            // is taken off the reported offset to make up for the added bracket, so it counts
            // within the trimmed body.
            const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &error);
            if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
                throw RestError::badBody(
                    QStringLiteral("Empty or invalid json"),
                    QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset - 1));
            const QJsonValue document = wrapped.array().first();
            // A JSON null (or other scalar) means no arguments; an object names them.
            if (document.isObject()) {
                names = document.toObject().keys();
                // The client's own bytes are passed on rather than a re-serialised document, so a
                // number with more digits than a double can hold reaches PostgreSQL unchanged.
                argumentsJson = body;
                wholeBody = true;
            } else if (document.isArray()) {
                throw RestError::badBody(QStringLiteral("Empty or invalid json"),
                                         QStringLiteral("Functions take their arguments as one JSON object"));
            }
        }
    } else {
        QJsonObject arguments;
        for (const auto &[name, value] : query.arguments) {
            arguments.insert(name, value);
            names << name;
        }
        argumentsJson = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
    }

    // These pointers refer to elements of candidates, which stays unmodified in the coroutine
    // frame, so the chosen function remains valid across the awaits below.
    QList<const Function *> matching;
    for (const Function &function : candidates) {
        if (accepts(function, names, wholeBody))
            matching << &function;
    }
    if (matching.isEmpty()) {
        // Also reached when the name exists but no overload fits, so a newly added overload is
        // found after the reload.
        throw RestError::unknownName(
            404, QStringLiteral("PGRST202"),
            QStringLiteral("Could not find the function %1 in the schema cache")
                .arg(signature(m_call.schema.name, m_functionName, names)),
            QStringLiteral(
                "Searched for the function %1 with parameters %2 or with a single unnamed json/jsonb "
                "parameter, but no matches were found in the schema cache.")
                .arg(m_call.schema.name + QLatin1Char('.') + m_functionName,
                     names.join(QStringLiteral(", "))));
    }
    // Defaults can make a call ambiguous: f(a) and f(a, b default 1) both accept {a}. A reload is
    // not requested for this error.
    if (matching.size() > 1)
        throw RestError(
            300, QStringLiteral("PGRST203"),
            QStringLiteral("Could not choose the best candidate function between several overloads of %1")
                .arg(m_call.schema.name + QLatin1Char('.') + m_functionName),
            QString(),
            QStringLiteral("Try renaming the parameters or the function itself in the database "
                           "so function overloading can be resolved"));
    const Function &function = *matching.first();

    // A GET is read-only even for a volatile function. If that function tries to write, PostgreSQL
    // raises 25006, which statusForSqlState turns into 405.
    const TransactionAccess access =
        viaPost && function.isVolatile ? TransactionAccess::ReadWrite : TransactionAccess::ReadOnly;
    QCoro::Task<AsyncTransaction> beginning = beginTransaction(m_call, access);
    AsyncTransaction transaction = co_await beginning;
    // Collects parameter values while the text is being built, so sql.params() must be read only
    // after the statement is complete.
    SqlText sql(transaction.handle(), m_call.schema.name);

    QString invocation;
    QString argumentsSource;
    if (function.takesWholeBody()) {
        invocation =
            QStringLiteral("%1(%2::%3)")
                .arg(sql.qualified(function.name), sql.param(argumentsJson), function.arguments.first().type);
    } else {
        QStringList passed;
        QStringList declared;
        for (const FunctionArgument &argument : function.arguments) {
            // Arguments left out are not mentioned at all, which lets PostgreSQL apply their
            // defaults; passing NULL would override them.
            if (!names.contains(argument.name))
                continue;
            const QString quoted = sql.identifier(argument.name);
            // For an integer argument a, the pieces combine into f(a := "_pgrst_args".a) over
            // json_to_record(...) AS "_pgrst_args"(a integer), so PostgreSQL converts each JSON
            // value to its declared type.
            passed << QStringLiteral("%1 := \"_pgrst_args\".%1").arg(quoted);
            declared << quoted + QLatin1Char(' ') + argument.type;
        }
        invocation =
            QStringLiteral("%1(%2)").arg(sql.qualified(function.name), passed.join(QStringLiteral(", ")));
        // json_to_record needs a non-empty column list, so a call without arguments has no source
        // and binds no parameter for it.
        if (!declared.isEmpty())
            argumentsSource = QStringLiteral("json_to_record(%1::json) AS \"_pgrst_args\"(%2)")
                                  .arg(sql.param(argumentsJson), declared.join(QStringLiteral(", ")));
    }
    // LATERAL allows the function call to refer to the columns of the argument record before it in
    // the FROM clause.
    const QString from =
        argumentsSource.isEmpty() ? QString() : argumentsSource + QStringLiteral(", LATERAL ");

    QString statement;
    if (function.returnsVoid) {
        // An empty select list still runs the function but returns no columns.
        statement = QStringLiteral("SELECT FROM %1%2 AS %3").arg(from, invocation, rootAlias);
        QCoro::Task<PgResult> running = transaction.exec(statement.toUtf8(), sql.params());
        co_await running;
        QCoro::Task<HttpResponse> finishing = finish(transaction, HttpResponse::empty(204));
        co_return co_await finishing;
    }
    if (!function.returnsRows && !function.returnsSet) {
        statement = QStringLiteral("SELECT to_json(%1.\"value\")::text FROM %2%3 AS %1(\"value\")")
                        .arg(rootAlias, from, invocation);
        QCoro::Task<PgResult> running = transaction.exec(statement.toUtf8(), sql.params());
        const PgResult result = co_await running;
        // to_json of an SQL NULL is itself NULL, so it is spelled out as JSON null to keep the
        // body valid.
        HttpResponse response =
            HttpResponse::jsonText(200, result.isNull(0, 0) ? QByteArray("null") : result.bytes(0, 0));
        QCoro::Task<HttpResponse> finishing = finish(transaction, std::move(response));
        co_return co_await finishing;
    }

    // Rows: a table's row type keeps its embeds; other row types are not checked column by column.
    static const Relation unnamedRows;
    const auto known = m_call.schema.relations.constFind(function.returnType);
    // Both possible targets, the snapshot's relation and the static one, outlive the suspensions
    // below.
    const Relation &relation = known != m_call.schema.relations.constEnd() ? *known : unnamedRows;
    // Rows keep their own column names; scalars get a single column called "value", which the set
    // statement selects.
    const QString source = function.returnsRows
                               ? QStringLiteral("%1%2 AS %3").arg(from, invocation, rootAlias)
                               : QStringLiteral("%1%2 AS %3(\"value\")").arg(from, invocation, rootAlias);
    SelectBuilder builder(m_call.schema, sql, query.options);
    const LevelOptions &top = query.options.value(QString());
    const qint64 offset = top.offset.value_or(0);
    if (!function.returnsRows) {
        // A set of scalars: an array of values, paged (limit, offset, the row cap) and counted as rows
        // are; filters do not apply. The function runs once for the page and the count.
        const QString total = m_call.preferences.count
                                  ? QStringLiteral("(SELECT count(*) FROM \"_pgrst_set\")")
                                  : QStringLiteral("NULL::bigint");
        // The columns of a ReadResult, over values rather than rows.
        statement =
            QStringLiteral("WITH \"_pgrst_set\" AS (SELECT %1.\"value\" FROM %2) "
                           "SELECT coalesce(json_agg(%1.\"value\"), '[]')::text, count(*), "
                           "(json_agg(%1.\"value\")->0)::text, %3 "
                           "FROM (SELECT \"value\" FROM \"_pgrst_set\" LIMIT %4 OFFSET %5) AS %1")
                .arg(rootAlias, source, total, sql.param(m_call.rowLimit(top.limit)), sql.param(offset));
        // Returns the page as text, its row count, its first element and the total. For values 10,
        // 20, 30 with limit 2, offset 1 and counting on, that is [20, 30], 2, 20 and 3. An empty
        // page gives [] through coalesce, as json_agg over no rows is NULL.
        QCoro::Task<PgResult> running = transaction.exec(statement.toUtf8(), sql.params());
        const ReadResult result = readResult(co_await running);
        QCoro::Task<HttpResponse> finishing = finish(transaction, readResponse(m_call, result, offset));
        co_return co_await finishing;
    }
    const SelectBuilder::Level level = builder.build(relation, rootAlias, query.select);
    // One composite value is not a list: the cap is for sets.
    const std::optional<qint64> limit = function.returnsSet ? m_call.rowLimit(top.limit) : top.limit;
    statement = builder.readStatement(level, source, limit, offset, m_call.preferences.count,
                                      m_call.singular || !function.returnsSet);
    QCoro::Task<PgResult> running = transaction.exec(statement.toUtf8(), sql.params());
    const ReadResult result = readResult(co_await running);

    HttpResponse response;
    if (function.returnsSet) {
        response = readResponse(m_call, result, offset);
    } else {
        // One composite value: the object itself.
        if (m_call.singular && result.rows != 1)
            throw singularError(result.rows);
        response = HttpResponse::jsonText(200, result.rows == 0 ? QByteArray("null") : result.first);
    }
    QCoro::Task<HttpResponse> finishing = finish(transaction, std::move(response));
    co_return co_await finishing;
}

// The response is handed back only once the transaction has ended, so an exception raised while
// ending it replaces the prepared success.
QCoro::Task<HttpResponse> RpcEndpoint::finish(AsyncTransaction &transaction, HttpResponse response)
{
    QCoro::Task<void> ending = endTransaction(m_call, transaction);
    co_await ending;
    co_return response;
}

} // namespace hl::localbackend::rest
