#include "ui/keyed_list_model.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace hl {

namespace {

// Repeats of a key get a suffix no id carries, so that every row has a key of its own.
QStringList uniqueKeys(const QStringList &keys)
{
    QStringList unique;
    unique.reserve(keys.size());
    QHash<QString, int> seen;
    seen.reserve(keys.size());
    for (const QString &key : keys) {
        int &times = seen[key];
        unique.append(times == 0 ? key : key + QChar(0x1F) + QString::number(times));
        ++times;
    }
    return unique;
}

// Which entries of `sequence` (distinct numbers) form a longest increasing subsequence.
std::vector<bool> longestIncreasing(const std::vector<int> &sequence)
{
    // ends[k]: the entry ending the best run of length k + 1 found so far.
    std::vector<int> ends;
    std::vector<int> previous(sequence.size(), -1);
    for (int i = 0; i < int(sequence.size()); ++i) {
        const auto place = std::lower_bound(ends.begin(), ends.end(), sequence[i],
                                            [&](int entry, int value) { return sequence[entry] < value; });
        if (place != ends.begin())
            previous[i] = *(place - 1);
        if (place == ends.end())
            ends.push_back(i);
        else
            *place = i;
    }
    std::vector<bool> inRun(sequence.size(), false);
    for (int i = ends.empty() ? -1 : ends.back(); i >= 0; i = previous[i])
        inRun[i] = true;
    return inRun;
}

} // namespace

KeyedListModel::KeyedListModel(QObject *parent) : QAbstractListModel(parent)
{
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int KeyedListModel::rowOfKey(const QString &key) const
{
    if (m_rowOfKeyStale) {
        m_rowOfKey.clear();
        m_rowOfKey.reserve(m_keys.size());
        for (int row = 0; row < m_keys.size(); ++row)
            m_rowOfKey.insert(m_keys.at(row), row);
        m_rowOfKeyStale = false;
    }
    return m_rowOfKey.value(key, -1);
}

QModelIndex KeyedListModel::indexOfKey(const QString &key) const
{
    const int row = rowOfKey(key);
    return row < 0 ? QModelIndex() : index(row);
}

bool KeyedListModel::canAppendKeys(const QStringList &more) const
{
    QSet<QString> fresh;
    for (const QString &key : more) {
        if (rowOfKey(key) >= 0 || fresh.contains(key))
            return false;
        fresh.insert(key);
    }
    return true;
}

void KeyedListModel::appendKeys(const QStringList &more)
{
    if (more.isEmpty())
        return;
    const int first = int(m_keys.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    m_givenKeys += more;
    m_keys += more;
    insertStored(first, 0, int(more.size()));
    if (!m_rowOfKeyStale) {
        for (int i = 0; i < more.size(); ++i)
            m_rowOfKey.insert(more.at(i), first + i);
    }
    endInsertRows();
}

void KeyedListModel::insertKeyAt(int row, const QString &key)
{
    beginInsertRows({}, row, row);
    m_givenKeys.insert(row, key);
    m_keys.insert(row, key);
    insertStored(row, 0, 1);
    if (row == m_keys.size() - 1 && !m_rowOfKeyStale)
        m_rowOfKey.insert(key, row);
    else
        m_rowOfKeyStale = true;
    endInsertRows();
}

void KeyedListModel::removeKeyAt(int row)
{
    beginRemoveRows({}, row, row);
    if (row == m_keys.size() - 1 && !m_rowOfKeyStale)
        m_rowOfKey.remove(m_keys.at(row));
    else
        m_rowOfKeyStale = true;
    m_givenKeys.removeAt(row);
    m_keys.removeAt(row);
    removeStored(row, 1);
    endRemoveRows();
}

void KeyedListModel::rowChangedAt(int row)
{
    Q_EMIT dataChanged(index(row), index(row));
}

void KeyedListModel::syncRows(const QStringList &keys)
{
    // The usual change keeps every row where it was: then only contents are compared.
    if (keys != m_givenKeys) {
        const QStringList wanted = uniqueKeys(keys);
        QHash<QString, int> wantedAt;
        wantedAt.reserve(wanted.size());
        for (int i = 0; i < wanted.size(); ++i)
            wantedAt.insert(wanted.at(i), i);
        removeGone(wantedAt);
        moveKept(wanted, wantedAt);
        insertNew(wanted);
        m_rowOfKeyStale = true;
        m_givenKeys = keys;
    }
    updateChanged();
}

void KeyedListModel::removeGone(const QHash<QString, int> &wanted)
{
    // From the end, a run of gone rows at a time, so that the rows before keep their numbers.
    for (int last = int(m_keys.size()) - 1; last >= 0; --last) {
        if (wanted.contains(m_keys.at(last)))
            continue;
        int first = last;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        beginRemoveRows({}, first, last);
        removeStored(first, last - first + 1);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
}

void KeyedListModel::moveKept(const QStringList &wanted, const QHash<QString, int> &wantedAt)
{
    // The kept rows in the longest run already in the new order stay; each other one goes right
    // after the kept row it follows in the new list. Taken in the new order, every row it follows is
    // in place by then, so the kept rows end in the new order.
    std::vector<int> places;
    places.reserve(m_keys.size());
    for (const QString &key : std::as_const(m_keys))
        places.push_back(wantedAt.value(key));
    const std::vector<bool> stays = longestIncreasing(places);
    if (std::all_of(stays.begin(), stays.end(), [](bool stay) { return stay; }))
        return;
    const QSet<QString> kept(m_keys.cbegin(), m_keys.cend());
    QSet<QString> moving;
    for (int row = 0; row < int(stays.size()); ++row) {
        if (!stays[row])
            moving.insert(m_keys.at(row));
    }
    std::optional<QString> after;
    for (const QString &key : wanted) {
        if (!kept.contains(key))
            continue;
        if (moving.contains(key)) {
            const int from = int(m_keys.indexOf(key));
            int to = after ? int(m_keys.indexOf(*after)) + 1 : 0;
            if (from < to)
                --to;
            if (from != to) {
                beginMoveRows({}, from, from, {}, from < to ? to + 1 : to);
                moveStored(from, to);
                m_keys.move(from, to);
                endMoveRows();
            }
        }
        after = key;
    }
}

void KeyedListModel::insertNew(const QStringList &wanted)
{
    // The kept rows are in the new order now: each run of new keys goes in where the new list has it.
    for (int at = 0; at < wanted.size(); ++at) {
        if (at < m_keys.size() && m_keys.at(at) == wanted.at(at))
            continue;
        // Up to the next kept row, which the new list has further on; past the last one, to the end.
        int end = int(wanted.size());
        if (at < m_keys.size()) {
            end = at + 1;
            while (wanted.at(end) != m_keys.at(at))
                ++end;
        }
        beginInsertRows({}, at, end - 1);
        insertStored(at, at, end - at);
        for (int i = at; i < end; ++i)
            m_keys.insert(i, wanted.at(i));
        endInsertRows();
        at = end - 1;
    }
}

void KeyedListModel::updateChanged()
{
    int first = -1;
    for (int row = 0; row <= m_keys.size(); ++row) {
        const bool changed = row < m_keys.size() && updateStored(row, row);
        if (changed && first < 0)
            first = row;
        if (!changed && first >= 0) {
            Q_EMIT dataChanged(index(first), index(row - 1));
            first = -1;
        }
    }
}

} // namespace hl

#include "moc_keyed_list_model.cpp"
