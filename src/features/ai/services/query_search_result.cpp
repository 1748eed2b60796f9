/*
 * Bundles a query with its hits and their mean similarity: rows with 0.8, 0.4 and no similarity
 * average 0.4.
 */
#include "features/ai/services/query_search_result.h"

namespace hl {

QuerySearchResult QuerySearchResult::of(QString query, QList<QJsonObject> rows)
{
    double total = 0.0;
    for (const QJsonObject &row : rows)
        total += row.value(QStringLiteral("similarity")).toDouble(0.0);
    const double average = rows.isEmpty() ? 0.0 : total / rows.size();
    return QuerySearchResult{std::move(query), std::move(rows), average};
}

} // namespace hl
