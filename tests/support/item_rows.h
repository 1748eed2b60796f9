#pragma once

#include <QModelIndex>

class QAbstractItemModel;
class QString;

namespace hl::test {

// The first row, depth first, whose display text is `text`; invalid when no row shows it.
QModelIndex itemNamed(const QAbstractItemModel &model, const QString &text, const QModelIndex &parent = {});

} // namespace hl::test
