#include "features/board/views/comment_delegate.h"

#include "features/board/views/board_glyphs.h"
#include "features/board/views/comment_thread_model.h"
#include "ui/theme_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace hl {

namespace {

constexpr int sideInset = 15;
constexpr int replyInset = 30;
constexpr int lineTop = 8;
constexpr int nameHeight = 20;
constexpr int textHeight = 24;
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

QRect contentRect(const QRect &row, bool isReply)
{
    return row.adjusted(isReply ? replyInset : sideInset, 0, isReply ? 0 : -sideInset, 0);
}

void paintCross(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(theme::hint, 1.4));
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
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

QSize CommentDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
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
    const int textLeft = content.left() + 12;
    const int textRight = (mine ? cross.left() : heart.left()) - 8;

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

    // The text, with its chip.
    const QFont textFont = sized(option.font, 16);
    const QFontMetrics textMetrics(textFont);
    painter->setFont(textFont);
    const QRect textBox(textLeft, nameBox.bottom() + 4, textRight - textLeft, textHeight);
    int textX = textBox.left();
    const QString chip = index.data(CommentThreadModel::ChipRole).toString();
    if (!chip.isEmpty()) {
        const QString shownChip = textMetrics.elidedText(chip, Qt::ElideRight, textBox.width() / 2);
        const QRect chipBox(textX, textBox.top(), textMetrics.horizontalAdvance(shownChip) + 10,
                            textBox.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::accentTint);
        painter->drawRoundedRect(chipBox, 6, 6);
        painter->setPen(theme::link);
        painter->drawText(chipBox, Qt::AlignCenter, shownChip);
        textX = chipBox.right() + 1;
    }
    painter->setPen(theme::text);
    const QRect restBox(textX, textBox.top(), qMax(0, textBox.right() - textX), textBox.height());
    painter->drawText(restBox, Qt::AlignLeft | Qt::AlignVCenter,
                      textMetrics.elidedText(index.data(CommentThreadModel::TextRole).toString(),
                                             Qt::ElideRight, restBox.width()));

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
