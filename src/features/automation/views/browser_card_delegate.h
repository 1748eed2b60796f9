#pragma once

#include "ui/row_delegate.h"

#include <QSize>

namespace hl {

// Paints the cards of a browser grid, all of one size that the grid sets from its width.
class BrowserCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    BrowserCardDelegate(QSize cardSize, QObject *parent);

    void setCardSize(QSize size) { m_cardSize = size; }
    QSize cardSize() const { return m_cardSize; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tip of the button under the pointer, else the card's own (its name).
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // What the button `part` of the card at `index` does, in a few words; empty for no tip of its own.
    virtual QString partToolTip(const QModelIndex &index, int part) const = 0;

protected:
    // The card drawn with `option`, from its top-left corner.
    QRect cardRect(const QStyleOptionViewItem &option) const;

private:
    QSize m_cardSize;
};

} // namespace hl
