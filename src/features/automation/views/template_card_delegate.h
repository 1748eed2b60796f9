#pragma once

#include "features/automation/views/browser_card_delegate.h"

namespace hl {

// Paints one card of the template browser at the size the browser gives: the tile, the load and (own
// templates) delete buttons, the name, the node count and sharing badges, the description, and a
// footer with the creation time or the owner, the likes and the uses.
class TemplateCardDelegate : public BrowserCardDelegate
{
    Q_OBJECT
public:
    enum Part { LoadButton = 1, DeleteButton, LikeCounter };

    explicit TemplateCardDelegate(QObject *parent = nullptr) : BrowserCardDelegate(QSize(300, 200), parent) {}

    static QRect partRect(Part part, const QRect &card);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;
    QString partToolTip(const QModelIndex &index, int part) const override;
};

} // namespace hl
