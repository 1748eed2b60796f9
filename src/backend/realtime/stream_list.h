#pragma once

#include "backend/realtime/postgres_change_payload.h"
#include "backend/realtime/stream_query.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace hl::backend {

// The rows behind a live list. Changes are applied by primary key; the whole list is kept sorted on
// the order column and cut to the limit only when shown, so a deleted row can let a hidden one back.
class StreamList
{
public:
    StreamList(QStringList primaryKey, std::optional<StreamQuery::Order> order, std::optional<int> limit);

    void replace(const QJsonArray &rows);
    // Returns whether the rows changed. An insert or update of a row already held replaces it, so
    // replaying a change onto a newer load does no harm.
    bool apply(const PostgresChangePayload &change);
    // Puts `rows` in place of the rows whose `column` holds `key` (a text, or a whole number written
    // out); returns whether the rows changed.
    bool replaceMatching(const QString &column, const QString &key, const QJsonArray &rows);
    QJsonArray visibleRows() const;

private:
    qsizetype indexOf(const QJsonObject &row) const;
    bool sameKey(const QJsonObject &a, const QJsonObject &b) const;
    // Whether `a` comes before `b` in the order (which the list must have).
    bool sortsBefore(const QJsonObject &a, const QJsonObject &b) const;
    void sort();

    QStringList m_primaryKey;
    std::optional<StreamQuery::Order> m_order;
    std::optional<int> m_limit;
    QList<QJsonObject> m_rows;
};

} // namespace hl::backend
