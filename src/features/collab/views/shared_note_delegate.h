#pragma once

#include "ui/row_delegate.h"

namespace hl {

// Paints one note of another user in the search overlay: its title, a two-line preview of its text,
// and its author with the note's day (a spinner while the profile loads, a red notice when it
// cannot), over a divider.
class SharedNoteDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static const QString authorErrorText;

    using RowDelegate::RowDelegate;

    // Where the title of the note drawn with `option` goes, and its font.
    static QRect titleRect(const QStyleOptionViewItem &option);
    static QFont titleFont(const QStyleOptionViewItem &option);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static void paintAuthor(QPainter &painter, const QRect &line, const QStyleOptionViewItem &option,
                            const QModelIndex &index);
};

} // namespace hl
