#pragma once

#include <QStyledItemDelegate>

namespace hl {

// Paints one entry of a run's results (ScriptResultCardsModel) as a dark card: its name in bold, and,
// unfolded, "Output" in green and "Error" in red, each with its text, when that text is not empty.
class ScriptResultCard : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace hl
