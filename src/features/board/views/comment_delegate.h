#pragma once

#include "ui/row_delegate.h"

namespace hl {

// Paints one line of a post's comment thread: a comment on the post white and inset 15 px on both
// sides, a reply light grey and inset 30 px on the left and 15 px on the right; the author's name
// (with a red mark when the post's author wrote it), the time, a cross on the viewer's own comments,
// the text with its "@" chip, and at the right end the like heart and "답글". A row is as tall as its
// text, wrapped at word boundaries in the view's width.
class CommentDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum Part { DeleteButton = 1, LikeButton, ReplyButton };

    using RowDelegate::RowDelegate;

    // Where a part of the line sits in the row `row`.
    static QRect partRect(Part part, const QRect &row, bool isReply);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;
};

} // namespace hl
