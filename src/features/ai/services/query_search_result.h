#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl {

// The hits of one search query over the chunks of some spaces.
struct QuerySearchResult
{
    QString query;
    // Rows as the database function gave them, best first.
    QList<QJsonObject> results;
    // The mean of the rows' "similarity" (a missing one counts as 0); 0 without rows.
    double averageSimilarity = 0.0;

    static QuerySearchResult of(QString query, QList<QJsonObject> rows);
};

} // namespace hl
