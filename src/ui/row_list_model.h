#pragma once

#include "ui/keyed_list_model.h"

#include <QList>

namespace hl {

// A list model over rows of type Row (with ==), fed the whole list each time its provider changes:
//
//     class RoomRowsModel : public RowListModel<RoomRow>
//     {
//         QString keyOf(const RoomRow &row) const override { return row.id; }
//         QVariant data(const QModelIndex &index, int role) const override;   // from rowAt(index.row())
//     };
//     m_rooms = providers.watch(roomsProvider, [this] { m_model->setRows(roomRows()); });
//
// setRows changes only the rows that differ (see KeyedListModel). What a row looks like beside its
// data (ticked, the owner's, ...) belongs in Row, so that a change of it repaints that row alone.
template<typename Row>
class RowListModel : public KeyedListModel
{
public:
    const QList<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const { return m_rows.at(row); }

    void setRows(QList<Row> rows)
    {
        m_incoming = std::move(rows);
        QStringList keys;
        keys.reserve(m_incoming.size());
        for (const Row &row : std::as_const(m_incoming))
            keys.append(keyOf(row));
        syncRows(keys);
        m_incoming.clear();
    }

    // The same as setRows(rows() + more), but the rows already there are not compared again: for a
    // list that grows at its end (a conversation), however long.
    void appendRows(QList<Row> more)
    {
        QStringList keys;
        keys.reserve(more.size());
        for (const Row &row : std::as_const(more))
            keys.append(keyOf(row));
        if (!canAppendKeys(keys)) {
            QList<Row> all = m_rows;
            all += more;
            setRows(std::move(all));
            return;
        }
        m_incoming = std::move(more);
        appendKeys(keys);
        m_incoming.clear();
    }

    // One row in at `at`, for a list told its changes row by row; a row whose key is there already
    // leaves the list to setRows.
    void insertRowAt(int at, Row row)
    {
        const QString key = keyOf(row);
        if (rowOfKey(key) >= 0) {
            QList<Row> all = m_rows;
            all.insert(at, std::move(row));
            setRows(std::move(all));
            return;
        }
        m_incoming = {std::move(row)};
        insertKeyAt(at, key);
        m_incoming.clear();
    }

    // The row at `at` becomes `row`; one with another key takes the old one's place as a new row.
    void replaceRowAt(int at, Row row)
    {
        if (m_rows.at(at) == row)
            return;
        if (keyOf(row) != keyOf(m_rows.at(at))) {
            removeRowAt(at);
            insertRowAt(at, std::move(row));
            return;
        }
        m_rows[at] = std::move(row);
        rowChangedAt(at);
    }

    void removeRowAt(int at) { removeKeyAt(at); }

protected:
    using KeyedListModel::KeyedListModel;

    // What the row is known by from list to list: its id.
    virtual QString keyOf(const Row &row) const = 0;

private:
    void removeStored(int first, int count) final { m_rows.remove(first, count); }
    void moveStored(int from, int to) final { m_rows.move(from, to); }
    void insertStored(int at, int incoming, int count) final
    {
        for (int i = 0; i < count; ++i)
            m_rows.insert(at + i, m_incoming.at(incoming + i));
    }
    bool updateStored(int row, int incoming) final
    {
        if (m_rows.at(row) == m_incoming.at(incoming))
            return false;
        m_rows[row] = m_incoming.at(incoming);
        return true;
    }

    QList<Row> m_rows;
    QList<Row> m_incoming;
};

} // namespace hl
