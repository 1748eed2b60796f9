#include "features/board/views/comment_delegate.h"

#include "features/board/views/board_glyphs.h"
#include "features/board/views/comment_thread_model.h"
#include "ui/theme_colors.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace hl {

namespace {

constexpr int sideInset = 15;
constexpr int replyInset = 30;
constexpr int lineTop = 8;
constexpr int nameHeight = 20;
constexpr int textHeight = 24;
constexpr int textTopGap = 4;
constexpr int bottomGap = 8;
constexpr int textPixels = 16;
constexpr int heartSize = 16;
constexpr int replyWidth = 40;
constexpr int crossSize = 14;
constexpr int markSize = 8;

const QString replyLabel = QStringLiteral("답글");

QFont sized(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A reply is indented on the left only; on the right it keeps the edge of the comments around it.
QRect contentRect(const QRect &row, bool isReply)
{
    return row.adjusted(isReply ? replyInset : sideInset, 0, -sideInset, 0);
}

void paintCross(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(theme::hint, 1.4));
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
}

QFont textFontOf(const QFont &base)
{
    return sized(base, textPixels);
}

// Where the text of a comment starts and ends across the row: the name line's room, left of the
// cross on one's own comments and of the heart on the others.
std::pair<int, int> textColumn(const QRect &row, bool isReply, bool mine)
{
    const QRect content = contentRect(row, isReply);
    const int right = mine ? CommentDelegate::partRect(CommentDelegate::DeleteButton, row, isReply).left()
                           : CommentDelegate::partRect(CommentDelegate::LikeButton, row, isReply).left();
    return {content.left() + 12, right - 8};
}

// The chip's width on the first line of the text, 0 without one.
int chipWidth(const QString &chip, const QFontMetrics &metrics, int width)
{
    if (chip.isEmpty())
        return 0;
    return metrics.horizontalAdvance(metrics.elidedText(chip, Qt::ElideRight, width / 2)) + 10 + 1;
}

// The comment's text as a text layout takes it: a line the writer broke stays broken.
QString layoutText(const QModelIndex &index)
{
    QString text = index.data(CommentThreadModel::TextRole).toString();
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// The comment's text broken into lines at word boundaries within `width`; the first line starts after
// the chip. Its lines are placed from y = 0.
void layOutText(QTextLayout &layout, int width, int firstIndent)
{
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const int indent = layout.lineCount() == 1 ? firstIndent : 0;
        line.setLineWidth(qMax(1, width - indent));
        line.setPosition(QPointF(indent, y));
        y += textHeight;
    }
    layout.endLayout();
}

// The height of the comment's text block: one line at least, and a line per wrapped line.
int textBlockHeight(const QString &text, const QString &chip, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layOutText(layout, width, chipWidth(chip, metrics, width));
    return qMax(1, layout.lineCount()) * textHeight;
}

} // namespace

QRect CommentDelegate::partRect(Part part, const QRect &row, bool isReply)
{
    const QRect content = contentRect(row, isReply);
    const int middle = content.top() + content.height() / 2;
    const QRect reply(content.right() - 8 - replyWidth, middle - 14, replyWidth, 28);
    const QRect heart(reply.left() - 8 - heartSize - 8, middle - (heartSize + 8) / 2, heartSize + 8,
                      heartSize + 8);
    switch (part) {
    case ReplyButton:
        return reply;
    case LikeButton:
        return heart;
    case DeleteButton:
        return QRect(heart.left() - 8 - crossSize - 6,
                     content.top() + lineTop + (nameHeight - crossSize) / 2 - 3, crossSize + 6,
                     crossSize + 6);
    }
    return {};
}

QSize CommentDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row is as tall as its text, wrapped in the width the view gives its rows.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    const QRect row(0, 0, width, 1);
    const auto [left, right] = textColumn(row, index.data(CommentThreadModel::ReplyRole).toBool(),
                                          index.data(CommentThreadModel::MineRole).toBool());
    const int text = textBlockHeight(layoutText(index), index.data(CommentThreadModel::ChipRole).toString(),
                                     textFontOf(option.font), right - left);
    return QSize(width, lineTop + nameHeight + textTopGap + text + bottomGap);
}

int CommentDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                            const QPoint &point) const
{
    const bool isReply = index.data(CommentThreadModel::ReplyRole).toBool();
    if (index.data(CommentThreadModel::MineRole).toBool() &&
        partRect(DeleteButton, option.rect, isReply).contains(point))
        return DeleteButton;
    if (partRect(LikeButton, option.rect, isReply).contains(point))
        return LikeButton;
    if (partRect(ReplyButton, option.rect, isReply).contains(point))
        return ReplyButton;
    return wholeRow;
}

void CommentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const bool isReply = index.data(CommentThreadModel::ReplyRole).toBool();
    const QRect content = contentRect(option.rect, isReply);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(content, isReply ? theme::softBackground : theme::pageBackground);
    painter->setPen(theme::divider);
    painter->drawLine(content.bottomLeft(), content.bottomRight());

    const QRect heart = partRect(LikeButton, option.rect, isReply);
    const QRect cross = partRect(DeleteButton, option.rect, isReply);
    const bool mine = index.data(CommentThreadModel::MineRole).toBool();
    const auto [textLeft, textRight] = textColumn(option.rect, isReply, mine);

    // First line: name, the post author's mark, time.
    const QFont nameFont = sized(option.font, 14);
    painter->setFont(nameFont);
    painter->setPen(theme::link);
    const QString name = index.data(CommentThreadModel::AuthorRole).toString();
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameBox(textLeft, content.top() + lineTop, textRight - textLeft, nameHeight);
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, nameBox.width() / 2);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);
    int x = textLeft + nameMetrics.horizontalAdvance(shownName) + 6;
    if (index.data(CommentThreadModel::ByPostAuthorRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::danger);
        painter->drawEllipse(QRectF(x, nameBox.center().y() - markSize / 2.0, markSize, markSize));
        x += markSize + 6;
    }
    const QFont smallFont = sized(option.font, 11);
    painter->setFont(smallFont);
    painter->setPen(theme::hint);
    painter->drawText(QRect(x, nameBox.top(), qMax(0, textRight - x), nameBox.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(CommentThreadModel::TimeRole).toString());
    if (mine)
        paintCross(*painter, cross);

    // The text, with its chip on its first line, wrapped at word boundaries.
    const QFont textFont = textFontOf(option.font);
    const QFontMetrics textMetrics(textFont);
    painter->setFont(textFont);
    const QPoint textTop(textLeft, nameBox.bottom() + 1 + textTopGap);
    const int textWidth = textRight - textLeft;
    const QString chip = index.data(CommentThreadModel::ChipRole).toString();
    const int indent = chipWidth(chip, textMetrics, textWidth);
    if (indent > 0) {
        const QString shownChip = textMetrics.elidedText(chip, Qt::ElideRight, textWidth / 2);
        const QRect chipBox(textTop.x(), textTop.y(), indent - 1, textHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::accentTint);
        painter->drawRoundedRect(chipBox, 6, 6);
        painter->setPen(theme::link);
        painter->drawText(chipBox, Qt::AlignCenter, shownChip);
    }
    painter->setPen(theme::text);
    QTextLayout text(layoutText(index), textFont);
    layOutText(text, textWidth, indent);
    // Each line sits in the middle of its 24 px band, as a single line always has.
    const qreal lineOffset = (textHeight - textMetrics.height()) / 2.0;
    text.draw(painter, QPointF(textTop.x(), textTop.y() + lineOffset));

    // The heart and "답글".
    paintHeart(*painter, QRectF(heart).adjusted(4, 4, -4, -4),
               index.data(CommentThreadModel::LikedRole).toBool());
    const QRect reply = partRect(ReplyButton, option.rect, isReply);
    painter->setFont(sized(option.font, 13));
    painter->setPen(theme::accent);
    painter->drawText(reply, Qt::AlignCenter, replyLabel);
    painter->restore();
}

} // namespace hl

#include "moc_comment_delegate.cpp"
