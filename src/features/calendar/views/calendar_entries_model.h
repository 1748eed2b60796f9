#pragma once

#include "features/calendar/views/calendar_entry.h"
#include "ui/row_list_model.h"

namespace hl {

// The appointments the calendar views draw, known by their ids; fed the whole list on every change,
// it changes only the rows that differ, so a view keeps a drag in progress across a new list.
class CalendarEntriesModel : public RowListModel<CalendarEntry>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        StartRole,
        EndRole,
        ColourRole,
    };

    explicit CalendarEntriesModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const CalendarEntry &row) const override;
};

} // namespace hl
