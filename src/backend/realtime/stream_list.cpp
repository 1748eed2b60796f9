/*
 * Keeps the rows of a live list in memory and works out what a change does to the part on show. A
 * load comes in through replace(), a single change through apply(), rows read again by key through
 * replaceMatching(). All three must leave m_rows in order, m_keys counting the held rows, and
 * m_visible either matching or reset. Along the way noteChange() and noteWhole() gather what
 * takeChanges() later hands out and clears.
 */
#include "backend/realtime/stream_list.h"

#include <QJsonValue>

#include <algorithm>
#include <utility>

namespace hl::backend {

namespace {

// REST and realtime may spell the same number as an integer or a double.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Numbers, then texts, then everything else (null included) as one group that never moves to the
// front: the same "nulls last" the REST load asks for, so a reload and a live change agree.
int rank(const QJsonValue &value)
{
    if (value.isDouble())
        return 0;
    if (value.isString())
        return 1;
    return 2;
}

// Tells apart two numbers or two texts; other pairs tie, so bools and nulls keep their order under
// the stable sort. sortsBefore() compares ranks first, so a mixed pair does not get here. Texts go
// by character code, which puts "B" before "a".
int compareCells(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    if (a.isString() && b.isString())
        return a.toString().compare(b.toString());
    return 0;
}

} // namespace

StreamList::StreamList(QStringList primaryKey, std::optional<StreamQuery::Order> order,
                       std::optional<int> limit)
    : m_primaryKey(std::move(primaryKey)), m_order(std::move(order)), m_limit(limit)
{
}

void StreamList::replace(const QJsonArray &rows)
{
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QJsonValue &row : rows)
        m_rows.append(row.toObject());
    sort();
    rebuildKeys();
    noteWhole();
}

bool StreamList::apply(const PostgresChangePayload &change)
{
    if (change.eventType == PostgresChangeEvent::Delete) {
        const qsizetype index = indexOf(change.oldRecord);
        if (index < 0)
            return false;
        // Counted off while the row is still in place: after removeAt() the index means another
        // row or none.
        countKey(m_rows.at(index), -1);
        m_rows.removeAt(index);
        // Under a limit a hidden row may come into sight in its place.
        if (m_limit)
            noteWhole();
        else
            noteChange(RowChange::Kind::Remove, index);
        if (m_visible && !m_limit)
            m_visible->removeAt(index);
        else
            m_visible.reset();
        return true;
    }
    // Inserts and updates share this path; whether the key is held decides, not the event type.
    // The hash spares a new row the scan, while a held one still needs indexOf() for its place.
    const qsizetype index = m_keys.contains(keyText(change.newRecord)) ? indexOf(change.newRecord) : -1;
    if (index >= 0) {
        if (m_rows.at(index) == change.newRecord)
            return false;
        // Must be worked out before the next line overwrites the old row. Without a change in the
        // order column the row keeps its place and can be told as a single update.
        const bool moves =
            m_order && m_rows.at(index).value(m_order->column) != change.newRecord.value(m_order->column);
        m_rows[index] = change.newRecord;
        if (moves) {
            sort();
            m_visible.reset();
            noteWhole();
            return true;
        }
        // A row past the limit is updated in m_rows but not told, as nobody sees it; with a limit
        // of 20, index 20 is the first hidden one.
        if (!m_limit || index < *m_limit)
            noteChange(RowChange::Kind::Update, index, change.newRecord);
        if (m_visible && index < m_visible->size())
            m_visible->replace(index, change.newRecord);
        return true;
    }
    // Where sorting would put it, after the rows it does not sort before: a message arriving in a long
    // room costs a search, not a sort of the room.
    const auto at = m_order ? std::upper_bound(m_rows.cbegin(), m_rows.cend(), change.newRecord,
                                               [this](const QJsonObject &a, const QJsonObject &b) {
                                                   return sortsBefore(a, b);
                                               })
                            : m_rows.cend();
    // Taken before the insert, which may invalidate the iterator. In a descending list 30, 20, 20,
    // 10 a new 20 gets position 3, after its equals.
    const qsizetype position = at - m_rows.cbegin();
    m_rows.insert(position, change.newRecord);
    countKey(change.newRecord, 1);
    if (m_limit)
        noteWhole();
    else
        noteChange(RowChange::Kind::Insert, position, change.newRecord);
    if (m_visible && !m_limit) {
        m_visible->insert(position, change.newRecord);
    } else if (m_visible) {
        // A negative limit counts as zero. With a limit of 3 and three rows shown, an insert at
        // position 1 makes four and the last drops out; an insert at position 3 or later leaves
        // the shown rows alone.
        const qsizetype shown = qMax(*m_limit, 0);
        if (position < shown) {
            m_visible->insert(position, change.newRecord);
            if (m_visible->size() > shown)
                m_visible->removeLast();
        }
    }
    return true;
}

// Works in two passes: held rows with the key are updated or dropped in place, then the fresh rows
// left over are added as new. If A1, B1, A2 are held and reading A again gives A2 and A3, the
// result before sorting is B1, A2, A3.
bool StreamList::replaceMatching(const QString &column, const QString &key, const QJsonArray &rows)
{
    const auto matches = [&](const QJsonObject &row) {
        const QJsonValue cell = row.value(column);
        return cell.isString() ? cell.toString() == key
                               : cell.isDouble() && QString::number(cell.toInteger()) == key;
    };
    QList<QJsonObject> fresh;
    fresh.reserve(rows.size());
    for (const QJsonValue &row : rows)
        fresh.append(row.toObject());
    const QList<QJsonObject> before = m_rows;
    // A row read again stays where it was (an unsorted list keeps its order); one not read again goes.
    for (qsizetype i = 0; i < m_rows.size();) {
        if (!matches(m_rows.at(i))) {
            ++i;
            continue;
        }
        const auto again = std::find_if(fresh.begin(), fresh.end(),
                                        [&](const QJsonObject &row) { return sameKey(row, m_rows.at(i)); });
        if (again == fresh.end()) {
            m_rows.removeAt(i);
            continue;
        }
        m_rows[i] = *again;
        // Used up, so that what remains in `fresh` afterwards is exactly the rows not held before.
        // The copy above has to come first, since erasing invalidates `again`.
        fresh.erase(again);
        ++i;
    }
    m_rows.append(fresh);
    sort();
    rebuildKeys();
    const bool changed = m_rows != before;
    if (changed)
        noteWhole();
    return changed;
}

QJsonArray StreamList::visibleRows() const
{
    if (m_visible)
        return *m_visible;
    const qsizetype count = m_limit ? qMin(qsizetype(qMax(*m_limit, 0)), m_rows.size()) : m_rows.size();
    QJsonArray rows;
    for (qsizetype i = 0; i < count; ++i)
        rows.append(m_rows.at(i));
    m_visible = rows;
    return rows;
}

RowChanges StreamList::takeChanges()
{
    RowChanges changes;
    changes.whole = std::exchange(m_whole, false);
    if (changes.whole)
        changes.rows = visibleRows();
    changes.changes = std::exchange(m_changes, {});
    return changes;
}

void StreamList::noteChange(RowChange::Kind kind, qsizetype row, const QJsonObject &record)
{
    // Once the list is to be told whole, single changes are dropped: takeChanges() reads the rows
    // at that moment, with these changes already in them.
    if (!m_whole)
        m_changes.append({kind, row, record});
}

void StreamList::noteWhole()
{
    m_whole = true;
    m_changes.clear();
}

// The letter marks the type, so the number 7 gives "n7" and the text "7" gives "s7", each followed
// by the separator. Seventeen digits tell any two doubles apart, and negative zero is written as
// zero because sameValue() finds them equal.
QString StreamList::keyText(const QJsonObject &row) const
{
    QString text;
    for (const QString &column : m_primaryKey) {
        const QJsonValue cell = row.value(column);
        if (cell.isDouble())
            text += u'n' + QString::number(cell.toDouble() == 0 ? 0.0 : cell.toDouble(), 'g', 17);
        else if (cell.isString())
            text += u's' + cell.toString();
        else
            text += u'o' + QString::number(int(cell.type())) + u':' + cell.toVariant().toString();
        text += u'\x1f';
    }
    return text;
}

void StreamList::countKey(const QJsonObject &row, int by)
{
    const QString key = keyText(row);
    // A count rather than a flag, since a load may bring two rows with one key; removing one of
    // them must leave the key held.
    const int count = m_keys.value(key) + by;
    if (count > 0)
        m_keys.insert(key, count);
    else
        m_keys.remove(key);
}

void StreamList::rebuildKeys()
{
    m_keys.clear();
    m_keys.reserve(m_rows.size());
    for (const QJsonObject &row : std::as_const(m_rows))
        countKey(row, 1);
    m_visible.reset();
}

qsizetype StreamList::indexOf(const QJsonObject &row) const
{
    // A change without its key cannot be placed; it must not match some other row.
    for (const QString &column : m_primaryKey) {
        if (!row.contains(column))
            return -1;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (sameKey(m_rows.at(i), row))
            return i;
    }
    return -1;
}

bool StreamList::sameKey(const QJsonObject &a, const QJsonObject &b) const
{
    return std::all_of(m_primaryKey.begin(), m_primaryKey.end(),
                       [&](const QString &column) { return sameValue(a.value(column), b.value(column)); });
}

// Rank is settled before the direction is looked at, so nulls stay last in descending order too.
// Equal cells give false both ways, as the sort and the search require.
bool StreamList::sortsBefore(const QJsonObject &a, const QJsonObject &b) const
{
    const QJsonValue left = a.value(m_order->column);
    const QJsonValue right = b.value(m_order->column);
    if (rank(left) != rank(right))
        return rank(left) < rank(right);
    const int order = compareCells(left, right);
    return m_order->ascending ? order < 0 : order > 0;
}

void StreamList::sort()
{
    if (!m_order)
        return;
    // Stable, so rows tied on the order column keep the sequence the REST read gave them.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](const QJsonObject &a, const QJsonObject &b) { return sortsBefore(a, b); });
}

} // namespace hl::backend
