/*
 * Draws a note title row from the model's shared flag and display text. The shared mark, when
 * present, moves the left edge, and the title gets the width that remains.
 */
#include "features/collab/views/note_title_delegate.h"

#include "features/collab/views/note_search_list_model.h"
#include "ui/panel_icon.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr int noteTitleRowHeight = 28;
constexpr int noteTitleMargin = 8;
constexpr int sharedMarkSize = 16;

} // namespace

void NoteTitleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    paintRowBackground(painter, option, false, {}, theme::rowHoverOnDark);
    painter->save();
    const QRect row = option.rect.adjusted(noteTitleMargin, 0, -noteTitleMargin, 0);
    int left = row.left();
    if (index.data(NoteSearchListModel::SharedRole).toBool()) {
        // In a 28-pixel row starting at 0 the centre is 13, so the mark starts at 13 - 8 + 1 = 6
        // and leaves 6 pixels above and below.
        panelIcon(PanelIcon::People, theme::softAccentOnDark)
            .paint(painter,
                   QRect(left, row.center().y() - sharedMarkSize / 2 + 1, sharedMarkSize, sharedMarkSize));
        left += sharedMarkSize + 6;
    }
    // QRect::right() is the last pixel inside, hence the + 1. In a 200-pixel row the title gets
    // 184 pixels, or 162 after a mark.
    const QRect text(left, row.top(), row.right() - left + 1, row.height());
    painter->setFont(option.font);
    painter->setPen(theme::textOnDark);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize NoteTitleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return {200, noteTitleRowHeight};
}

} // namespace hl

#include "moc_note_title_delegate.cpp"
