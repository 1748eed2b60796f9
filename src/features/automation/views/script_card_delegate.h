#pragma once

#include "features/automation/views/browser_card_delegate.h"

namespace hl {

// Paints one card of the saved-scripts panel at the size the panel gives: the script's tile with its
// sharing badge, the view, add and (own scripts) delete buttons, the name, the cell count and sharing
// chips, the description, and a bottom row with the creation time or the owner, the likes and the uses.
class ScriptCardDelegate : public BrowserCardDelegate
{
    Q_OBJECT
public:
    enum Part { ViewButton = 1, AddButton, DeleteButton, LikeCounter };

    explicit ScriptCardDelegate(QObject *parent = nullptr) : BrowserCardDelegate(QSize(300, 333), parent) {}

    // Where a part of the card `card` sits.
    static QRect partRect(Part part, const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;
    QString partToolTip(const QModelIndex &index, int part) const override;

private:
    void paintTop(QPainter &painter, const QRect &card, const QModelIndex &index) const;
    void paintChips(QPainter &painter, const QRect &card, const QFont &base, const QModelIndex &index) const;
};

} // namespace hl
