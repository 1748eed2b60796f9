/*
 * Collects the parts of a live list into one StreamQuery and turns it into a RealtimeStream. The
 * filter setters share valueText() and setFilter(), so encoding and the one-filter rule each sit
 * in one place; the other setters overwrite, so their last call counts. listen() copies the query
 * and wraps the REST read in loader functions for the stream to call. The client and the network
 * manager are held through QPointer, so once destroyed they read as null instead of dangling.
 */
#include "backend/realtime/stream_builder.h"

#include "backend/backend_exception.h"
#include "backend/realtime/realtime_client.h"
#include "backend/realtime/stream_rest_loader.h"
#include "base/error/app_exception.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QUuid>

namespace hl::backend {

namespace {

using Operator = PostgresChangeFilter::Operator;

// The type inside the variant picks the spelling. A QUuid needs its own case because QVariant's
// text for it has braces; the date cases fix the ISO form, so 5 March 2024 becomes 2024-03-05.
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QUuid:
        return value.toUuid().toString(QUuid::WithoutBraces);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        // A JSON bool or number is unwrapped and goes round once more: JSON true comes back as a
        // Bool variant and gives "true". toVariant() yields no further QJsonValue, so the
        // recursion ends.
        return json.isString() ? json.toString() : valueText(json.toVariant());
    }
    default:
        return value.toString();
    }
}

} // namespace

StreamBuilder::StreamBuilder(RealtimeClient &realtime, QNetworkAccessManager *network, const QString &table,
                             const QStringList &primaryKey)
    : m_realtime(&realtime), m_network(network)
{
    m_query.table = table;
    m_query.primaryKey = primaryKey;
}

StreamBuilder &StreamBuilder::schema(const QString &schema)
{
    m_query.schema = schema;
    return *this;
}

StreamBuilder &StreamBuilder::eq(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Eq, {valueText(value)});
}

StreamBuilder &StreamBuilder::neq(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Neq, {valueText(value)});
}

StreamBuilder &StreamBuilder::lt(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Lt, {valueText(value)});
}

StreamBuilder &StreamBuilder::lte(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Lte, {valueText(value)});
}

StreamBuilder &StreamBuilder::gt(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Gt, {valueText(value)});
}

StreamBuilder &StreamBuilder::gte(const QString &column, const QVariant &value)
{
    return setFilter(column, Operator::Gte, {valueText(value)});
}

StreamBuilder &StreamBuilder::inFilter(const QString &column, const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &value : values)
        texts << valueText(value);
    return setFilter(column, Operator::In, texts);
}

StreamBuilder &StreamBuilder::order(const QString &column, bool ascending)
{
    m_query.order = StreamQuery::Order{column, ascending};
    return *this;
}

StreamBuilder &StreamBuilder::limit(int count)
{
    m_query.limit = count;
    return *this;
}

StreamBuilder &StreamBuilder::changesFrom(const QString &feedTable, const QString &keyColumn,
                                          const QString &rowColumn)
{
    m_query.feed = StreamQuery::ChangeFeed{feedTable, keyColumn, rowColumn};
    return *this;
}

// Every comparison ends here, so gte() followed by lt() throws, even on the same column. The check
// comes before the assignment, so a refused call leaves the first filter in place.
StreamBuilder &StreamBuilder::setFilter(const QString &column, Operator op, const QStringList &values)
{
    // The realtime server takes one filter per binding; a second one would be silently dropped there.
    if (m_query.filter)
        throw AppException(QStringLiteral("A live list takes at most one filter"));
    m_query.filter = PostgresChangeFilter{column, op, values};
    return *this;
}

std::unique_ptr<RealtimeStream> StreamBuilder::listen() const
{
    if (!m_realtime || !m_network)
        throw AppException(QStringLiteral("The backend client is gone"));
    RealtimeClient *realtime = m_realtime;
    QPointer<QNetworkAccessManager> network = m_network;
    QPointer<RealtimeClient> realtimeGuard = m_realtime;
    const StreamQuery query = m_query;
    // A plain lambda, not a coroutine: if either object is gone it throws straight to its caller,
    // before there is a task. The bearer token is fetched per call, so a later read carries the
    // token current then, while the query stays as it was at listen().
    auto read = [network, realtimeGuard, query](QByteArray restQuery) -> QCoro::Task<QJsonArray> {
        if (!network || !realtimeGuard)
            throw BackendException(0, {}, QStringLiteral("The backend client is gone"));
        return loadStreamRows(network, realtimeGuard->projectUrl(), realtimeGuard->anonKey(),
                              realtimeGuard->bearerToken(), query, std::move(restQuery));
    };
    RealtimeStream::Loader loader = [read, query] {
        return read(query.restQuery());
    };
    // Stays empty when no single column can pick out the rows: the key {"id"} gives reads by id, a
    // two-column key without a feed gives no key loader.
    RealtimeStream::KeyLoader keyLoader;
    if (!query.rereadColumn().isEmpty())
        keyLoader = [read, query](const QString &key) {
            return read(query.restQueryForKey(key));
        };
    return std::make_unique<RealtimeStream>(*realtime, m_query, loader, keyLoader);
}

} // namespace hl::backend
