/*
 * Compares the geometry of a chat list with what its model, margins and row drawings call for, and
 * returns the first mismatch as a sentence with the measured numbers. The scroll bar is checked
 * first, then the rows from top to bottom, then the scroll position.
 */
#include "support/chat_list/chat_list_layout.h"

#include "features/ai/views/conversation/chat_message_list.h"

#include <QScrollBar>

namespace hl::test {

QString chatListLayoutProblem(const ChatMessageList &list)
{
    const QScrollBar *bar = list.verticalScrollBar();
    // isVisibleTo() tells whether the bar would show if the list did, so the list itself needn't
    // be on screen.
    if (bar->isVisibleTo(&list) != (bar->maximum() > 0))
        return QStringLiteral("the scroll bar is %1 for a range of %2")
            .arg(bar->isVisibleTo(&list) ? QStringLiteral("shown") : QStringLiteral("hidden"))
            .arg(bar->maximum());
    const int rows = list.model()->rowCount();
    const int width = list.viewport()->width() - list.margins().left() - list.margins().right();
    for (int row = 0; row < rows; ++row) {
        const QRect rect = list.rowRect(row);
        if (rect.width() != width)
            return QStringLiteral("row %1 is %2 wide in a list of %3").arg(row).arg(rect.width()).arg(width);
        const int drawn = list.rowDrawing(row).height;
        if (rect.height() != drawn)
            return QStringLiteral("row %1 is %2 tall, its drawing %3").arg(row).arg(rect.height()).arg(drawn);
        // QRect::bottom() is the last pixel inside the row, hence the 1: a row ending at 39 with a
        // spacing of 10 puts the next top at 50.
        if (row > 0 && rect.top() != list.rowRect(row - 1).bottom() + 1 + ChatMessageList::spacing)
            return QStringLiteral("row %1 starts at %2, row %3 ends at %4")
                .arg(row)
                .arg(rect.top())
                .arg(row - 1)
                .arg(list.rowRect(row - 1).bottom());
    }
    if (bar->value() != bar->maximum())
        return QStringLiteral("the view rests at %1 of %2").arg(bar->value()).arg(bar->maximum());
    if (rows > 0) {
        const QRect newest = list.rowRect(rows - 1);
        // The last visible pixel is height() - 1, so a bottom equal to the height is already cut
        // off.
        if (newest.top() < 0 || newest.bottom() >= list.viewport()->height())
            return QStringLiteral("the newest row is not wholly in view");
    }
    return {};
}

} // namespace hl::test
