#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

namespace hl {

// A list model whose rows are known by a key (a row's id). Given the keys of a new list it changes
// its rows one by one, as views want: rows whose key is gone are removed, kept rows are moved where
// they now belong (the fewest moves that leave the others in order), new rows are inserted, and kept
// rows whose content changed get dataChanged; never a reset. So a view keeps its scroll position,
// hover and selection, and repaints only what changed. A key that repeats in a list stands for as
// many rows, matched in order. RowListModel keeps the rows themselves.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = {}) const override;

    // The row of the first row with `key`, or -1.
    int rowOfKey(const QString &key) const;
    QModelIndex indexOfKey(const QString &key) const;

protected:
    explicit KeyedListModel(QObject *parent = nullptr);

    // Brings the rows to `keys`, one key per row of the new list in order, calling the hooks below
    // between the begin and the end of each change.
    void syncRows(const QStringList &keys);
    // Whether `more` can follow the rows as they are: no key of it is there already or repeats.
    bool canAppendKeys(const QStringList &more) const;
    // Brings the rows to the keys last given followed by `more` (which canAppendKeys allows), as
    // syncRows would, without going over the rows already there: a list growing at its end stays
    // as quick to change however long it is.
    void appendKeys(const QStringList &more);
    // One row told by itself, for a list that hears what changed rather than the whole list: the
    // row with `key` (which no row holds) stored at `row`; the row at `row` gone; the row at `row`
    // changed. Near the end of a long list these cost the same as on a short one.
    void insertKeyAt(int row, const QString &key);
    void removeKeyAt(int row);
    void rowChangedAt(int row);

    // The stored rows [first, first + count) go.
    virtual void removeStored(int first, int count) = 0;
    // The stored row at `from` goes to `to`, counted after it left its place.
    virtual void moveStored(int from, int to) = 0;
    // The rows [incoming, incoming + count) of the new list are stored at `at`.
    virtual void insertStored(int at, int incoming, int count) = 0;
    // The stored row at `row` takes the content of the new list's row `incoming` when they differ;
    // true when it did.
    virtual bool updateStored(int row, int incoming) = 0;

private:
    void removeGone(const QHash<QString, int> &wanted);
    void moveKept(const QStringList &wanted, const QHash<QString, int> &wantedAt);
    void insertNew(const QStringList &wanted);
    void updateChanged();

    // The keys as last given, and as the rows hold them (repeats told apart).
    QStringList m_givenKeys;
    QStringList m_keys;
    // The first row of each key, rebuilt when asked after a change.
    mutable QHash<QString, int> m_rowOfKey;
    mutable bool m_rowOfKeyStale = true;
};

} // namespace hl
