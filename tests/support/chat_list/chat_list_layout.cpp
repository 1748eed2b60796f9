#include "support/chat_list/chat_list_layout.h"

#include "features/collab/views/chat_message_list.h"

#include <QScrollBar>

namespace hl::test {

QString chatListLayoutProblem(const ChatMessageList &list)
{
    const QScrollBar *bar = list.verticalScrollBar();
    if (bar->isVisibleTo(&list) != (bar->maximum() > 0))
        return QStringLiteral("the scroll bar is %1 for a range of %2")
            .arg(bar->isVisibleTo(&list) ? QStringLiteral("shown") : QStringLiteral("hidden"))
            .arg(bar->maximum());
    const QList<NoteChatMessageView *> &items = list.items();
    for (int row = 0; row < items.size(); ++row) {
        const NoteChatMessageView *item = items.at(row);
        if (item->isHidden())
            return QStringLiteral("item %1 is not shown").arg(row);
        // The lists keep the same margin at both sides.
        const int width = list.viewport()->width() - 2 * item->x();
        if (item->width() != width)
            return QStringLiteral("item %1 is %2 wide in a list of %3")
                .arg(row)
                .arg(item->width())
                .arg(list.viewport()->width());
        if (item->height() != item->heightForWidth(width))
            return QStringLiteral("item %1 is %2 tall, its drawing %3")
                .arg(row)
                .arg(item->height())
                .arg(item->heightForWidth(width));
        if (row > 0 && item->y() != items.at(row - 1)->geometry().bottom() + 1 + 10)
            return QStringLiteral("item %1 starts at %2, item %3 ends at %4")
                .arg(row)
                .arg(item->y())
                .arg(row - 1)
                .arg(items.at(row - 1)->geometry().bottom());
    }
    if (bar->value() != bar->maximum())
        return QStringLiteral("the view rests at %1 of %2").arg(bar->value()).arg(bar->maximum());
    if (!items.isEmpty() &&
        items.last()->visibleRegion().boundingRect().height() != items.last()->height())
        return QStringLiteral("the newest item is not wholly in view");
    return {};
}

} // namespace hl::test
