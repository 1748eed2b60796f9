/*
 * Draws a search result row straight from model roles, with no child widgets. The paint method
 * works from top to bottom: titleRect fixes the title's place, the preview hangs below it, the
 * author line below that and the divider last. The sizeHint method adds up the same constants and
 * font heights, so a change to a margin, gap or line count has to reach both methods or rows will
 * overlap or leave holes. What the author line shows depends on the state the model reports
 * through AuthorRole.
 */
#include "features/collab/views/shared_note_delegate.h"

#include "features/accounts/views/author_avatar.h"
#include "features/collab/views/note_search_list_model.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

const QString SharedNoteDelegate::authorErrorText = QStringLiteral("Error loading user data");

namespace {

constexpr int sharedNoteHorizontalMargin = 12;
constexpr int sharedNoteTopMargin = 10;
constexpr int sharedNoteGap = 6;
constexpr int authorLineHeight = 40;
constexpr int authorAvatarSize = 28;
constexpr int authorSpinnerSize = 16;

QFont sharedNoteFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

// Two lines plus two spare pixels; with a line spacing of 16 this gives 34. Both paint and
// sizeHint take the preview height from here, which keeps them in step.
int sharedPreviewHeight(const QStyleOptionViewItem &option)
{
    return option.fontMetrics.lineSpacing() * 2 + 2;
}

} // namespace

QRect SharedNoteDelegate::titleRect(const QStyleOptionViewItem &option)
{
    // Everything below the title is placed relative to this rectangle, so moving it moves the
    // whole row content. In a row 300 wide starting at x 0, the title starts at 12 and is 276
    // wide.
    const QRect row = option.rect;
    return QRect(row.left() + sharedNoteHorizontalMargin, row.top() + sharedNoteTopMargin,
                 row.width() - 2 * sharedNoteHorizontalMargin, QFontMetrics(titleFont(option)).height());
}

QFont SharedNoteDelegate::titleFont(const QStyleOptionViewItem &option)
{
    QFont font = sharedNoteFont(option.font, 17);
    font.setBold(true);
    return font;
}

void SharedNoteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    paintRowBackground(painter, option, false, {}, theme::rowHoverOnDark);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect title = titleRect(option);
    const QFont font = titleFont(option);
    painter->setFont(font);
    painter->setPen(theme::textOnDark);
    // The elision has to be measured with the same bold font that draws, since the option's own
    // metrics would give a different width and cut too late or too early.
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, title.width()));

    // QRect::bottom() is top + height - 1, hence the + 1 before the gap is added. The author line
    // below repeats this.
    const QRect preview(title.left(), title.bottom() + 1 + sharedNoteGap, title.width(),
                        sharedPreviewHeight(option));
    painter->setFont(option.font);
    painter->setPen(theme::secondaryTextOnDark);
    // Wrapped text may run to more than two lines; the clip cuts off what lies below, without an
    // ellipsis. IntersectClip keeps a clip the painter already has.
    painter->setClipRect(preview, Qt::IntersectClip);
    painter->drawText(preview, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(NoteSearchListModel::PreviewRole).toString());
    // Restoring here drops the preview's clip. Without it the author line and the divider, both
    // lying below that rectangle, would not be drawn. The new save then covers the changes made
    // for them.
    painter->restore();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect line(title.left(), preview.bottom() + 1 + sharedNoteGap, title.width(), authorLineHeight);
    paintAuthor(*painter, line, option, index);
    painter->setPen(theme::darkSurface);
    const int divider = line.bottom() + sharedNoteGap;
    // The half pixel puts the one-pixel pen on the centre of a pixel row, so that antialiasing
    // does not smear the line over two rows.
    painter->drawLine(QPointF(option.rect.left() + sharedNoteHorizontalMargin, divider + 0.5),
                      QPointF(option.rect.right() - sharedNoteHorizontalMargin, divider + 0.5));
    painter->restore();
}

void SharedNoteDelegate::paintAuthor(QPainter &painter, const QRect &line, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // The role carries the state as an int. Failed and Loading each draw their own content and
    // return, so the code after them is for an author who can be shown.
    const auto author = NoteSearchListModel::Author(index.data(NoteSearchListModel::AuthorRole).toInt());
    if (author == NoteSearchListModel::Author::Failed) {
        painter.setFont(option.font);
        painter.setPen(theme::danger);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, authorErrorText);
        return;
    }
    if (author == NoteSearchListModel::Author::Loading) {
        const QRectF spinner(line.center().x() - authorSpinnerSize / 2.0,
                             line.center().y() - authorSpinnerSize / 2.0, authorSpinnerSize,
                             authorSpinnerSize);
        painter.setPen(QPen(theme::faintText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counted counter-clockwise from three o'clock: the
        // arc starts at the top and sweeps 270 degrees, leaving the upper right quarter open. The
        // inset of 2 keeps the two-pixel pen inside the 16-pixel box.
        painter.drawArc(spinner.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
        return;
    }
    AuthorAvatar::paint(
        painter,
        QRectF(line.left(), line.center().y() - authorAvatarSize / 2.0, authorAvatarSize, authorAvatarSize),
        index.data(NoteSearchListModel::AuthorPictureRole).value<QImage>());
    const QString date = index.data(NoteSearchListModel::DateRole).toString();
    painter.setFont(option.font);
    // The date is measured first and keeps its full width; the name and the email share what is
    // left and are elided.
    const int dateWidth = option.fontMetrics.horizontalAdvance(date);
    painter.setPen(theme::faintText);
    painter.drawText(QRect(line.right() - dateWidth + 1, line.top(), dateWidth, line.height()),
                     Qt::AlignRight | Qt::AlignVCenter, date);

    const int left = line.left() + authorAvatarSize + 6;
    // With a line from x 12 to 287 and a date 60 wide, left is 46 and the width is 287 - 60 - 6 -
    // 46 = 175, which ends the names just short of the date at 228.
    const int width = line.right() - dateWidth - 6 - left;
    const QFont emailFont = sharedNoteFont(option.font, 11);
    const int nameHeight = option.fontMetrics.height();
    const int emailHeight = QFontMetrics(emailFont).height();
    // Centres the name and email as one block on the line, although their fonts differ in height.
    const int top = line.center().y() - (nameHeight + emailHeight) / 2;
    painter.setPen(theme::textOnDark);
    painter.drawText(QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     option.fontMetrics.elidedText(index.data(NoteSearchListModel::AuthorNameRole).toString(),
                                                   Qt::ElideRight, width));
    painter.setFont(emailFont);
    painter.setPen(theme::faintText);
    painter.drawText(QRect(left, top + nameHeight, width, emailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(emailFont).elidedText(
                         index.data(NoteSearchListModel::AuthorEmailRole).toString(), Qt::ElideRight, width));
}

QSize SharedNoteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height depends on the fonts alone, not on the note, so a short text takes as much room
    // as a long one. The sum follows the order of paint, and the final 1 makes room for the
    // divider.
    Q_UNUSED(index)
    const int height = sharedNoteTopMargin + QFontMetrics(titleFont(option)).height() + sharedNoteGap +
                       sharedPreviewHeight(option) + sharedNoteGap + authorLineHeight + sharedNoteGap + 1;
    return {200, height};
}

} // namespace hl

#include "moc_shared_note_delegate.cpp"
