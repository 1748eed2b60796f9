/*
 * Draws messages as chat bubbles, the viewer's own on the right and others on the left, and finds
 * the delete cross under a point. Measuring, painting and hit testing share textSize and layoutOf,
 * so a click lands where the cross was drawn. Text sizes are cached per message id for one list
 * width.
 */
#include "features/messages/views/message_delegate.h"

#include "features/messages/views/message_list_model.h"
#include "ui/theme_colors.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hl {

namespace {

constexpr int sideMargin = 12;
constexpr int rowGap = 6;
constexpr int bubblePadding = 10;
constexpr int bubbleRadius = 14;
constexpr int crossSize = 16;
constexpr int crossGap = 4;
constexpr qreal bubbleShare = 0.4;
// Between words; a word longer than the bubble alone is broken.
constexpr int textFlags = Qt::TextWordWrap;

// The viewport's width is preferred to the option's rectangle, so that size hints and painting
// wrap the text at the same width.
int listWidthOf(const QStyleOptionViewItem &option)
{
    if (const auto *list = qobject_cast<const QAbstractScrollArea *>(option.widget))
        return list->viewport()->width();
    return option.rect.width();
}

} // namespace

int MessageDelegate::textWidth(int listWidth)
{
    // A list 500 wide gives 200 for the bubble and 180 for its text. At 100 wide the sum would be
    // 20, so the floor of 40 applies.
    return std::max(40, int(listWidth * bubbleShare) - 2 * bubblePadding);
}

QFont MessageDelegate::messageFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    return font;
}

QSize MessageDelegate::textSize(const QStyleOptionViewItem &option, const QModelIndex &index,
                                int listWidth) const
{
    // Another width wraps every text anew, so all sizes go at once. Neither text nor font is part
    // of the key: an id is expected to keep both.
    if (listWidth != m_measuredWidth) {
        m_textSizes.clear();
        m_measuredWidth = listWidth;
    }
    const qint64 id = index.data(MessageListModel::IdRole).toLongLong();
    if (const auto found = m_textSizes.constFind(id); found != m_textSizes.constEnd())
        return *found;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(messageFont(option.font));
    // The height of 1 << 20 is only headroom, leaving the width as the limit that wraps the text.
    const QSize size =
        metrics.boundingRect(QRect(0, 0, textWidth(listWidth), 1 << 20), textFlags, text).size();
    m_textSizes.insert(id, size);
    return size;
}

MessageDelegate::Layout MessageDelegate::layoutOf(const QStyleOptionViewItem &option,
                                                  const QModelIndex &index) const
{
    const QSize text = textSize(option, index, listWidthOf(option));
    const bool own = index.data(MessageListModel::OwnRole).toBool();
    const int bubbleWidth = text.width() + 2 * bubblePadding;
    const int left = own ? option.rect.right() - sideMargin - bubbleWidth : option.rect.left() + sideMargin;
    Layout layout;
    // Half the gap, 3, goes above the bubble and the rest below, which matches the full rowGap
    // that sizeHint adds.
    layout.bubble =
        QRect(left, option.rect.top() + rowGap / 2, bubbleWidth, text.height() + 2 * bubblePadding);
    layout.text = layout.bubble.adjusted(bubblePadding, bubblePadding, -bubblePadding, -bubblePadding);
    layout.cross = QRect(layout.bubble.left() - crossGap - crossSize,
                         layout.bubble.center().y() - crossSize / 2, crossSize, crossSize);
    return layout;
}

QRect MessageDelegate::textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return layoutOf(option, index).text;
}

QSize MessageDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize text = textSize(option, index, listWidthOf(option));
    // A text 20 high gives 20 + 20 + 6 = 46. This sum must change together with layoutOf, or
    // bubbles would overlap or drift apart.
    return {listWidthOf(option), text.height() + 2 * bubblePadding + rowGap};
}

int MessageDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                            const QPoint &point) const
{
    // layoutOf places a cross for every row, so ownership is checked here to keep other people's
    // messages from reporting a delete.
    if (index.data(MessageListModel::OwnRole).toBool() && layoutOf(option, index).cross.contains(point))
        return deletePart;
    return wholeRow;
}

void MessageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const Layout layout = layoutOf(option, index);
    const bool own = index.data(MessageListModel::OwnRole).toBool();
    // The view paints its other rows with the same painter, so font, pen and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(layout.bubble, bubbleRadius, bubbleRadius);
    painter->fillPath(bubble, own ? theme::ownBubble : theme::otherBubble);
    painter->setFont(messageFont(option.font));
    painter->setPen(own ? theme::pageBackground : theme::text);
    painter->drawText(layout.text, textFlags, index.data(Qt::DisplayRole).toString());
    if (own && (option.state & QStyle::State_MouseOver)) {
        painter->setPen(QPen(theme::grey, 1.5));
        // The strokes are inset by 4 on each side, about 8 across, while the full 16 by 16 square
        // takes the click.
        const QRect cross = layout.cross.adjusted(4, 4, -4, -4);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
    }
    painter->restore();
}

} // namespace hl

#include "moc_message_delegate.cpp"
