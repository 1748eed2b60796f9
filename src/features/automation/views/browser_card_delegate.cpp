#include "features/automation/views/browser_card_delegate.h"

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

QRect BrowserCardDelegate::cardRect(const QStyleOptionViewItem &option) const
{
    return QRect(option.rect.topLeft(), m_cardSize);
}

} // namespace hl
