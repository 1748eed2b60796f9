#pragma once

#include "backend/realtime/postgres_change_payload.h"
#include "backend/realtime/row_changes.h"
#include "backend/realtime/stream_query.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace hl::backend {

// The rows behind a live list. Changes are applied by primary key; the whole list is kept sorted on
// the order column and cut to the limit only when shown, so a deleted row can let a hidden one back.
// A row that arrives new costs a look-up and a search, not a pass over the list, however long it is.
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
    // What the changes since the last call did to the visible rows (whole, with the rows, when they
    // cannot be told row by row); a row that arrives new or changes in place is told by itself.
    RowChanges takeChanges();

private:
    qsizetype indexOf(const QJsonObject &row) const;
    // The primary key of `row` as one text, the same for every spelling sameKey takes as equal.
    QString keyText(const QJsonObject &row) const;
    void countKey(const QJsonObject &row, int by);
    void rebuildKeys();
    bool sameKey(const QJsonObject &a, const QJsonObject &b) const;
    // Whether `a` comes before `b` in the order (which the list must have).
    bool sortsBefore(const QJsonObject &a, const QJsonObject &b) const;
    void sort();
    void noteChange(RowChange::Kind kind, qsizetype row, const QJsonObject &record = {});
    void noteWhole();

    QStringList m_primaryKey;
    std::optional<StreamQuery::Order> m_order;
    std::optional<int> m_limit;
    QList<QJsonObject> m_rows;
    // How many rows hold each key: a key not held means a new row, found without a scan.
    QHash<QString, int> m_keys;
    // The rows visibleRows() gives, kept while they are changed in place.
    mutable std::optional<QJsonArray> m_visible;
    // The changes to the visible rows since takeChanges() last ran.
    QList<RowChange> m_changes;
    bool m_whole = false;
};

} // namespace hl::backend
