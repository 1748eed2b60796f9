#pragma once

#include <QStyledItemDelegate>

namespace hl {

// Paints one row of the notes tree: its icon, its name cut with an ellipsis, a PDF's status, and the
// menu icon at its end; the shown canvas or PDF on a blue-grey background.
class NoteTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;
    static constexpr int menuIconWidth = 28;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a row's menu icon sits.
    static QRect menuIconRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace hl
