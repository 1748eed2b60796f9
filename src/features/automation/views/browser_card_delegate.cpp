/*
 * Gives every card in a grid the same size and chooses its tool tip. A hover goes through the
 * subclass's partAt() and partToolTip(), and falls back to the base class when the part has no
 * tip.
 */
#include "features/automation/views/browser_card_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace hl {

BrowserCardDelegate::BrowserCardDelegate(QSize cardSize, QObject *parent)
    : RowDelegate(parent), m_cardSize(cardSize)
{
}

QSize BrowserCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return m_cardSize;
}

bool BrowserCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        const QString tip = partToolTip(index, partAt(option, index, event->pos()));
        if (!tip.isEmpty()) {
            // Passing the card's rectangle makes Qt drop the tip once the pointer leaves the card.
            QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
            return true;
        }
    }
    return RowDelegate::helpEvent(event, view, option, index);
}

QRect BrowserCardDelegate::cardRect(const QStyleOptionViewItem &option) const
{
    // The view's cell may be larger than the card, so only its corner is used.
    return QRect(option.rect.topLeft(), m_cardSize);
}

} // namespace hl

#include "moc_browser_card_delegate.cpp"
