/*
 * Answers a view's questions about a row by mapping each role to one field of its CalendarEntry,
 * and names the entry's id as the row's key.
 */
#include "features/calendar/views/calendar_entries_model.h"

namespace hl {

CalendarEntriesModel::CalendarEntriesModel(QObject *parent) : RowListModel<CalendarEntry>(parent)
{
}

QVariant CalendarEntriesModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or one past the last row yields an empty variant instead of reaching
    // rowAt().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CalendarEntry &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.subject;
    case IdRole:
        return entry.id;
    case StartRole:
        return entry.start;
    case EndRole:
        return entry.end;
    case ColourRole:
        return entry.colour;
    default:
        return {};
    }
}

QString CalendarEntriesModel::keyOf(const CalendarEntry &row) const
{
    return row.id;
}

} // namespace hl

#include "moc_calendar_entries_model.cpp"
