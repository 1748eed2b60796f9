#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>

namespace hl::backend {

// One row of a live list that one change touched, by its place in the list.
struct RowChange
{
    enum class Kind { Insert, Update, Remove };

    Kind kind = Kind::Insert;
    // Insert: where the row now is. Update, Remove: where it was (and, for an update, still is).
    qsizetype row = 0;
    // The row as it is now; empty for a removal.
    QJsonObject record;
};

// What one change did to a live list: either the rows it touched, in the order they apply, or the
// whole list anew (`whole`), when it was read again or its rows moved about.
struct RowChanges
{
    bool whole = false;
    // The list, when whole.
    QJsonArray rows;
    QList<RowChange> changes;
};

} // namespace hl::backend

Q_DECLARE_METATYPE(hl::backend::RowChanges)
