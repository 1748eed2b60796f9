#pragma once

#include "base/realtime/postgres_change_filter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl::backend {

// What a live list shows: every column of one table, at most one filter (sent to both REST and
// realtime), an optional order on one column and an optional limit.
struct StreamQuery
{
    struct Order
    {
        QString column;
        bool ascending = false;
    };

    QString schema = QStringLiteral("public");
    QString table;
    QStringList primaryKey;
    std::optional<PostgresChangeFilter> filter;
    std::optional<Order> order;
    std::optional<int> limit;

    // The REST query string of the initial load, percent-encoded.
    QByteArray restQuery() const;
};

} // namespace hl::backend
