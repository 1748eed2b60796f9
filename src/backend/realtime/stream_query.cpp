#include "backend/realtime/stream_query.h"

#include <QUrl>

namespace hl::backend {

namespace {

void appendParameter(QByteArray &query, const QString &key, const QString &value)
{
    if (!query.isEmpty())
        query += '&';
    // '+' would read as a space on the server, so everything but unreserved characters is encoded.
    query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

QByteArray StreamQuery::restQuery() const
{
    QByteArray query;
    appendParameter(query, QStringLiteral("select"), QStringLiteral("*"));
    if (filter)
        appendParameter(query, filter->column, filter->restOperand());
    appendOrder(query);
    if (limit)
        appendParameter(query, QStringLiteral("limit"), QString::number(*limit));
    return query;
}

QString StreamQuery::rereadColumn() const
{
    if (feed)
        return feed->rowColumn;
    return primaryKey.size() == 1 ? primaryKey.first() : QString();
}

QByteArray StreamQuery::restQueryForKey(const QString &key) const
{
    Q_ASSERT(!rereadColumn().isEmpty());
    const PostgresChangeFilter narrowing{rereadColumn(), PostgresChangeFilter::Operator::Eq, {key}};
    QByteArray query;
    appendParameter(query, QStringLiteral("select"), QStringLiteral("*"));
    if (filter && filter->column != narrowing.column)
        appendParameter(query, filter->column, filter->restOperand());
    appendParameter(query, narrowing.column, narrowing.restOperand());
    appendOrder(query);
    return query;
}

std::optional<PostgresChangeFilter> StreamQuery::feedFilter() const
{
    if (!feed || !filter || filter->column != feed->rowColumn)
        return std::nullopt;
    PostgresChangeFilter moved = *filter;
    moved.column = feed->keyColumn;
    return moved;
}

bool StreamQuery::needsUnfilteredDeletes() const
{
    return filter && !primaryKey.contains(filter->column);
}

void StreamQuery::appendOrder(QByteArray &query) const
{
    // The primary key last, so that rows tied on the order column keep one order from read to read
    // and a list longer than one page is read page by page without overlaps or gaps.
    QStringList terms;
    if (order)
        terms << order->column + (order->ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                     QStringLiteral(".nullslast");
    for (const QString &column : primaryKey) {
        if (!order || column != order->column)
            terms << column + QStringLiteral(".asc");
    }
    if (!terms.isEmpty())
        appendParameter(query, QStringLiteral("order"), terms.join(QLatin1Char(',')));
}

} // namespace hl::backend
