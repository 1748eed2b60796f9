#pragma once

#include "ui/row_delegate.h"

#include <QFont>
#include <QHash>

namespace hl {

// Draws a message as a bubble: the viewer's own on the right in blue, the partner's on the left in
// grey, at most 40 % of the list wide. The pointer over an own message shows the cross that deletes it.
class MessageDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static constexpr int deletePart = 1;

    using RowDelegate::RowDelegate;

    // The width a bubble's text wraps at, in a list `listWidth` wide, and the font it is drawn in.
    static int textWidth(int listWidth);
    static QFont messageFont(const QFont &base);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;
    // Where the message's text is drawn in the row drawn with `option`.
    QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    struct Layout
    {
        QRect bubble;
        QRect text;
        QRect cross;
    };
    Layout layoutOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QSize textSize(const QStyleOptionViewItem &option, const QModelIndex &index, int listWidth) const;

    // Laid-out sizes by message id, for the list width they were measured at: a message never changes,
    // so a long conversation is measured once.
    mutable QHash<qint64, QSize> m_textSizes;
    mutable int m_measuredWidth = -1;
};

} // namespace hl
