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
    if (order)
        appendParameter(query, QStringLiteral("order"),
                        order->column +
                            (order->ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                            QStringLiteral(".nullslast"));
    if (limit)
        appendParameter(query, QStringLiteral("limit"), QString::number(*limit));
    return query;
}

} // namespace hl::backend
