#pragma once

#include "base/realtime/postgres_change_filter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl::backend {

// What a live list shows: every column of one table (or view), at most one filter (sent to both REST
// and realtime), an optional order on one column and an optional limit.
struct StreamQuery
{
    struct Order
    {
        QString column;
        bool ascending = false;
    };

    // Where a list hears of its changes when its relation cannot be followed itself (realtime
    // streams published tables only, never a view): a published table naming what changed in
    // `keyColumn`. Each change there reads the list's rows whose `rowColumn` holds that key again.
    struct ChangeFeed
    {
        QString table;
        QString keyColumn;
        QString rowColumn;
    };

    QString schema = QStringLiteral("public");
    QString table;
    QStringList primaryKey;
    std::optional<PostgresChangeFilter> filter;
    std::optional<Order> order;
    std::optional<int> limit;
    std::optional<ChangeFeed> feed;

    // The REST query string of the initial load, percent-encoded.
    QByteArray restQuery() const;
    // The column by which rows are read again a few at a time: the feed's row column, else a
    // one-column primary key; empty when there is none (the whole list is read again instead).
    QString rereadColumn() const;
    // The query string that reads again the rows whose rereadColumn() holds `key`: the list's own
    // filter (unless it is on that column, which the key then narrows) and order, no limit.
    QByteArray restQueryForKey(const QString &key) const;
    // The filter of the feed binding: the list's own, moved to the feed's key column when it is on
    // the row column; none otherwise (every change is then read against the list's filter).
    std::optional<PostgresChangeFilter> feedFilter() const;
    // A filter on another column than the key: the server passes no DELETE through it, since a
    // deleted row travels as its key alone.
    bool needsUnfilteredDeletes() const;

private:
    void appendOrder(QByteArray &query) const;
};

} // namespace hl::backend
