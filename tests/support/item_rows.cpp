/*
 * Looks up a row of a tree model by its text, searching column 0 recursively.
 */
#include "item_rows.h"

#include <QAbstractItemModel>
#include <QString>

namespace hl::test {

QModelIndex itemNamed(const QAbstractItemModel &model, const QString &text, const QModelIndex &parent)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        // Children come before the next sibling; an index without rows ends the recursion.
        const QModelIndex inside = itemNamed(model, text, index);
        if (inside.isValid())
            return inside;
    }
    return {};
}

} // namespace hl::test
