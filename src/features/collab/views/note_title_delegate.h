#pragma once

#include "ui/row_delegate.h"

namespace hl {

// Paints one of the user's own notes in the search overlay: its title in white, after a people mark
// when the note is shared; the row under the pointer lit a little.
class NoteTitleDelegate : public RowDelegate
{
    Q_OBJECT
public:
    using RowDelegate::RowDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace hl
