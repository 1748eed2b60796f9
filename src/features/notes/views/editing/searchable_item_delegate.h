#pragma once

#include <QStyledItemDelegate>

namespace hl {

// Draws one entry of the item picker: the kind's icon, the name cut with an ellipsis, and a badge
// with the kind in capitals in the kind's colour. The entry's type is in Qt::UserRole + 1.
class SearchableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int typeRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace hl
