/*
 * Collects a table request step by step and sends it through execute. Each builder method edits
 * the one m_request and returns the query, so calls chain; filters are appended, while select,
 * order, limit and offset each keep one value per key. execute returns the rows as a list; single,
 * maybeSingle and count pass the request on to queries that read the answer in another way.
 */
#include "backend/rest/rest_query.h"

#include "backend/backend_exception.h"
#include "backend/client/response_json.h"

#include <QJsonValue>

#include <utility>

namespace hl::backend {

namespace {

// The client strips white space outside double quotes; the server would reject some of it.
QString compactSelect(const QString &columns)
{
    QString out;
    out.reserve(columns.size());
    bool quoted = false;
    for (const QChar c : columns) {
        // Each double quote toggles the state, so `id, "my col"` becomes `id,"my col"`: the space
        // inside the quotes belongs to the name.
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

QCoro::Task<QJsonArray> fetchRows(RestRequest request)
{
    const HttpResponse response = co_await sendRestRequest(std::move(request));
    const QJsonValue json = co_await readResponseJson(response);
    // Null or undefined JSON counts as no rows; any other value that is not a list throws below,
    // so a wrong shape is not mistaken for an empty result.
    if (json.isNull() || json.isUndefined())
        co_return QJsonArray();
    if (!json.isArray()) {
        throw BackendException(
            response.status, QStringLiteral("invalid_json"),
            QStringLiteral("The backend sent one value where a list of rows was expected"));
    }
    co_return json.toArray();
}

} // namespace

RestQuery::RestQuery(RestRequest request) : m_request(std::move(request))
{
}

RestQuery &RestQuery::addFilter(const Condition &condition)
{
    // Appending lets several conditions on one column stand together: gte 1 and lt 5 on `age` send
    // `age=gte.1` and `age=lt.5`, which the server joins with and.
    m_request.query.append(condition.parameterKey(), condition.parameterValue());
    return *this;
}

QString RestQuery::prefixed(const QString &referencedTable, const QString &key)
{
    // With table `notes`, `limit` becomes `notes.limit`, which applies to the embedded rows.
    return referencedTable.isEmpty() ? key : referencedTable + u'.' + key;
}

RestQuery &RestQuery::eq(const QString &column, const QVariant &value)
{
    return addFilter(Condition::eq(column, value));
}

RestQuery &RestQuery::neq(const QString &column, const QVariant &value)
{
    return addFilter(Condition::neq(column, value));
}

RestQuery &RestQuery::gt(const QString &column, const QVariant &value)
{
    return addFilter(Condition::gt(column, value));
}

RestQuery &RestQuery::gte(const QString &column, const QVariant &value)
{
    return addFilter(Condition::gte(column, value));
}

RestQuery &RestQuery::lt(const QString &column, const QVariant &value)
{
    return addFilter(Condition::lt(column, value));
}

RestQuery &RestQuery::lte(const QString &column, const QVariant &value)
{
    return addFilter(Condition::lte(column, value));
}

RestQuery &RestQuery::like(const QString &column, const QString &pattern)
{
    return addFilter(Condition::like(column, pattern));
}

RestQuery &RestQuery::ilike(const QString &column, const QString &pattern)
{
    return addFilter(Condition::ilike(column, pattern));
}

RestQuery &RestQuery::isFilter(const QString &column, const QVariant &value)
{
    return addFilter(Condition::is(column, value));
}

RestQuery &RestQuery::inFilter(const QString &column, const QVariantList &values)
{
    return addFilter(Condition::in(column, values));
}

RestQuery &RestQuery::contains(const QString &column, const QVariant &value)
{
    return addFilter(Condition::contains(column, value));
}

RestQuery &RestQuery::containedBy(const QString &column, const QVariant &value)
{
    return addFilter(Condition::containedBy(column, value));
}

RestQuery &RestQuery::overlaps(const QString &column, const QVariant &value)
{
    return addFilter(Condition::overlaps(column, value));
}

RestQuery &RestQuery::filter(const Condition &condition)
{
    return addFilter(condition);
}

RestQuery &RestQuery::notFilter(const Condition &condition)
{
    return addFilter(condition.negated());
}

RestQuery &RestQuery::orFilter(const QList<Condition> &conditions, const QString &referencedTable)
{
    const Condition group = Condition::anyOf(conditions);
    // Bypasses addFilter because the key may need the table prefix, as in `notes.or`.
    m_request.query.append(prefixed(referencedTable, group.parameterKey()), group.parameterValue());
    return *this;
}

RestQuery &RestQuery::select(const QString &columns)
{
    m_request.query.set(QStringLiteral("select"), compactSelect(columns));
    // A write returns its rows only when asked to; a read needs no such header.
    if (m_request.verb != "GET" && m_request.verb != "HEAD")
        m_request.addPrefer(QStringLiteral("return=representation"));
    return *this;
}

RestQuery &RestQuery::order(const QString &column, const OrderOptions &options)
{
    const QString key = prefixed(options.referencedTable, QStringLiteral("order"));
    const QString term = column + (options.ascending ? u".asc" : u".desc") +
                         (options.nullsFirst ? u".nullsfirst" : u".nullslast");
    // Repeated calls add further keys, in call order.
    const QString existing = m_request.query.value(key);
    // `a` ascending, then `b` descending gives `a.asc.nullslast,b.desc.nullslast`; setting the
    // bare term would drop `a`.
    m_request.query.set(key, existing.isEmpty() ? term : existing + u',' + term);
    return *this;
}

RestQuery &RestQuery::limit(int count, const QString &referencedTable)
{
    m_request.query.set(prefixed(referencedTable, QStringLiteral("limit")), QString::number(count));
    return *this;
}

RestQuery &RestQuery::range(int from, int to, const QString &referencedTable)
{
    m_request.query.set(prefixed(referencedTable, QStringLiteral("offset")), QString::number(from));
    // Both ends are included, so range(10, 19) sends offset 10 and limit 10. It shares the limit
    // key with limit(), so the later call wins.
    m_request.query.set(prefixed(referencedTable, QStringLiteral("limit")), QString::number(to - from + 1));
    return *this;
}

SingleQuery RestQuery::single() const
{
    return SingleQuery(m_request);
}

MaybeSingleQuery RestQuery::maybeSingle() const
{
    return MaybeSingleQuery(m_request);
}

CountQuery RestQuery::count() const
{
    // CountQuery takes its own copy, so the HEAD verb it sets leaves this query a normal read.
    return CountQuery(m_request);
}

QCoro::Task<QJsonArray> RestQuery::execute() const
{
    // The coroutine takes the request by value, so the task still holds it if this query is
    // destroyed before the answer arrives.
    return fetchRows(m_request);
}

} // namespace hl::backend
