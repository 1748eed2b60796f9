/*
 * Draws post cards for a grid and tells which part of a card a point hits. paint() builds a key
 * from the card's data, draws the card into a pixmap through paintCard() when the cache has none
 * for that key, and copies the pixmap to the view; the delete cross goes on top afterwards because
 * it depends on the pointer. partAt() uses the same rectangles and the same hover test as the
 * painting, so clicks follow what is visible. The tile size is shared by all of these and must be
 * set before layout and painting rely on it.
 */
#include "features/board/views/board_card_delegate.h"

#include "features/board/views/board_cards_model.h"
#include "features/board/views/board_glyphs.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

namespace {

// These sizes are fixed in logical pixels, while the margins, the avatar and the header and body
// text scale with the tile's width.
constexpr int deleteButtonSize = 16;
constexpr int deleteTopInset = 12;
constexpr int deleteRightInset = 10;
constexpr int bottomRowHeight = 22;
constexpr int iconSize = 14;
constexpr int iconGap = 5;

const QString likeLabel = QStringLiteral("좋아요");
const QString commentLabel = QStringLiteral("댓글");
const QString shareLabel = QStringLiteral("공유하기");

// The size never goes below 9 pixels: a tile 200 wide asks for 200 * 0.03 = 6 for the small text
// and gets 9.
QFont fontOf(const QFont &base, qreal pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(qMax(9, qRound(pixels)));
    font.setBold(bold);
    return font;
}

// The card inside its tile: 2 % of the width around it.
QRectF cardRect(const QRect &tile)
{
    // The margin comes from the width on all four sides. A 350x212 tile has a margin of 7, so its
    // card is 336x198 at (7, 7).
    const qreal margin = tile.width() * 0.02;
    return QRectF(tile).adjusted(margin, margin, -margin, -margin);
}

// What the card holds: 4 % of the width inside it.
QRectF contentRect(const QRect &tile)
{
    // Continuing with 350x212, the inset is 14 and the content is 308x170 at (21, 21).
    const qreal inset = tile.width() * 0.04;
    return cardRect(tile).adjusted(inset, inset, -inset, -inset);
}

// Hangs from the bottom of the content whatever the text above takes. For a 350x212 tile the
// content ends at 191, so the row starts at 191 - 22 = 169. Both painting and hit testing start
// from it.
QRect bottomRow(const QRect &tile)
{
    const QRectF content = contentRect(tile);
    return QRect(qRound(content.left()), qRound(content.bottom()) - bottomRowHeight, qRound(content.width()),
                 bottomRowHeight);
}

void drawBubble(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(theme::text, 1.3));
    painter.setBrush(Qt::NoBrush);
    // The lowest quarter of the box is left free for the tail, which runs down to the bottom of
    // the box and back up to the body.
    const QRectF body = box.adjusted(0.5, 1, -0.5, -box.height() * 0.25);
    painter.drawRoundedRect(body, 3, 3);
    const QPointF tail[] = {
        {body.left() + 3, body.bottom()}, {body.left() + 3, box.bottom()}, {body.left() + 7, body.bottom()}};
    painter.drawPolyline(tail, 3);
}

void drawShare(QPainter &painter, const QRectF &box)
{
    // The ends keep 2.5 from the box's edges, so the dots of radius 2 stay inside it.
    const QPointF from(box.left() + 2.5, box.center().y());
    const QPointF top(box.right() - 2.5, box.top() + 2.5);
    const QPointF bottom(box.right() - 2.5, box.bottom() - 2.5);
    painter.setPen(QPen(theme::text, 1.2));
    painter.drawLine(from, top);
    painter.drawLine(from, bottom);
    // The dots come after the lines, to cover their ends.
    painter.setBrush(theme::text);
    for (const QPointF &point : {from, top, bottom})
        painter.drawEllipse(point, 2, 2);
}

// A person's head and shoulders, for cards without a picture.
void drawPerson(QPainter &painter, const QRectF &circle)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::messageDark);
    const qreal r = circle.width() / 2;
    painter.drawEllipse(QPointF(circle.center().x(), circle.top() + r * 0.75), r * 0.32, r * 0.32);
    // Angles are in sixteenths of a degree, so this is the upper half of the ellipse, closed by a
    // straight line. The whole ellipse would reach 2.25 r below the circle's top, past its edge at
    // 2 r; the half ends at 1.7 r.
    painter.drawChord(QRectF(circle.center().x() - r * 0.6, circle.top() + r * 1.15, r * 1.2, r * 1.1), 0,
                      180 * 16);
}

// Draws a label and (when given) a count after the icon at the left of `area`.
void drawLabelled(QPainter &painter, const QRect &area, const QFont &font, const QString &label,
                  const QString &count)
{
    int x = area.left() + iconSize + iconGap;
    painter.setFont(font);
    painter.setPen(theme::text);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(label, Qt::ElideRight, area.right() - x);
    painter.drawText(QRect(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    if (count.isEmpty())
        return;
    // Measures the text as shown, not the full label, so the count follows directly after a
    // shortened label too.
    x += metrics.horizontalAdvance(shown) + 2;
    QFont small = font;
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(theme::grey);
    // A label that fills the area leaves no room, and the width then stops at 0 instead of turning
    // negative.
    painter.drawText(QRect(x, area.top(), qMax(0, area.right() - x), area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, count);
}

QRectF iconBox(const QRect &area)
{
    return QRectF(area.left(), area.center().y() - iconSize / 2.0, iconSize, iconSize);
}

} // namespace

BoardCardDelegate::BoardCardDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent)
    : RowDelegate(parent), m_images(std::move(images))
{
}

// Painting and hit testing both ask this, so the button can be hit only while it is drawn.
bool BoardCardDelegate::showsDelete(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return (option.state & QStyle::State_MouseOver) && index.data(BoardCardsModel::MineRole).toBool();
}

QRect BoardCardDelegate::partRect(Part part, const QRect &tile)
{
    switch (part) {
    // The whole left third counts as the like button, with its label and count, not just the
    // heart. It must stay equal to the first third in paintBottomRow().
    case LikeButton: {
        const QRect row = bottomRow(tile);
        return QRect(row.left(), row.top(), row.width() / 3, row.height());
    }
    // Measured from the card's corner, not the content's. For a 350x212 tile the card's right edge
    // is 343 and its top 7, so the button is 16x16 at (343 - 10 - 16, 7 + 12) = (317, 19).
    case DeleteButton: {
        const QRectF card = cardRect(tile);
        return QRect(qRound(card.right()) - deleteRightInset - deleteButtonSize,
                     qRound(card.top()) + deleteTopInset, deleteButtonSize, deleteButtonSize);
    }
    }
    return {};
}

QSize BoardCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tile;
}

int BoardCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                              const QPoint &point) const
{
    // The size is m_tile and not that of option.rect, as in paint(), so the parts stay where they
    // are drawn even if the view hands over a larger cell.
    const QRect tile(option.rect.topLeft(), m_tile);
    if (showsDelete(option, index) && partRect(DeleteButton, tile).contains(point))
        return DeleteButton;
    if (partRect(LikeButton, tile).contains(point))
        return LikeButton;
    return wholeRow;
}

QImage BoardCardDelegate::avatarPicture(const QModelIndex &index) const
{
    const QString url = index.data(BoardCardsModel::AvatarRole).toString();
    if (url.isEmpty() || !m_images)
        return {};
    // Asking starts the download; the grid draws again when it ends.
    const richtext::ImageStore::Picture picture = m_images->picture(url);
    return picture.status == richtext::ImageStore::Status::Ready ? picture.image : QImage();
}

void BoardCardDelegate::paintAvatar(QPainter &painter, const QRectF &circle, const QModelIndex &index) const
{
    // The grey disc goes first, as the ground for the figure and for pictures with transparent
    // parts.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::grey);
    painter.drawEllipse(circle);
    const QImage picture = avatarPicture(index);
    if (picture.isNull()) {
        drawPerson(painter, circle);
        return;
    }
    QPainterPath clip;
    clip.addEllipse(circle);
    // The clip has to be undone after the picture, or the card's texts drawn later would be cut to
    // the circle.
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(circle, picture);
    painter.restore();
}

void BoardCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QRect tile(option.rect.topLeft(), m_tile);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Asked on each paint, even when the card is cached: this starts the download, and once the
    // picture is ready the key's last letter turns from "-" to "A" and the card is drawn again.
    const bool avatarReady = !avatarPicture(index).isNull();
    // Everything the card shows, so that a change of any of it draws the card anew.
    const QString key =
        index.data(BoardCardsModel::IdRole).toString() + QChar(u'\x1f') + QString::number(m_tile.width()) +
        QChar(u'x') + QString::number(ratio) + QChar(u'\x1f') + index.data(Qt::DisplayRole).toString() +
        QChar(u'\x1f') + index.data(BoardCardsModel::BoardNameRole).toString() + QChar(u'\x1f') +
        index.data(BoardCardsModel::TimeRole).toString() + QChar(u'\x1f') +
        index.data(BoardCardsModel::AuthorRole).toString() + QChar(u'\x1f') +
        index.data(BoardCardsModel::FirstTextRole).toString() + QChar(u'\x1f') +
        QString::number(index.data(BoardCardsModel::LikeCountRole).toLongLong()) + QChar(u'/') +
        QString::number(index.data(BoardCardsModel::CommentCountRole).toLongLong()) +
        (index.data(BoardCardsModel::LikedRole).toBool() ? u"L" : u"-") +
        (index.data(BoardCardsModel::MineRole).toBool() ? u"M" : u"-") + (avatarReady ? u"A" : u"-");
    // A change gives a new key and does not replace the old picture. When the user's own post goes
    // from 4 likes to 5 by their like, with 2 comments and the avatar ready, the key's end goes
    // from "4/2-MA" to "5/2LMA". The old entry stays until the cache drops it, at 240 cards of
    // cost 1 each.
    if (!m_cards.contains(key)) {
        // The pixmap has device pixels: at ratio 2 a 350x212 tile takes 700x424. Setting the ratio
        // on it lets paintCard() go on working in logical units.
        auto *picture = new QPixmap(m_tile * ratio);
        picture->setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, and the margin and rounded corners are never painted
        // over.
        picture->fill(Qt::transparent);
        QPainter cardPainter(picture);
        // Drawn at the origin and not at the tile's place, so the same picture serves wherever the
        // card is scrolled to.
        paintCard(cardPainter, QRect(QPoint(0, 0), m_tile), option.font, index);
        // Painting has to end before the cache takes over the pixmap, which it may delete later.
        cardPainter.end();
        m_cards.insert(key, picture);
    }
    painter->drawPixmap(tile.topLeft(), *m_cards.object(key));
    // The cross stays out of the cached picture, as hovering is not part of the key; moving the
    // pointer across the grid redraws no card.
    if (showsDelete(option, index)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Leaves 3 pixels free on each side, so the area that can be hit is larger than the cross.
        const QRect cross = partRect(DeleteButton, tile).adjusted(3, 3, -3, -3);
        painter->setPen(QPen(theme::hint, 1.6));
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
        painter->restore();
    }
}

void BoardCardDelegate::paintCard(QPainter &card, const QRect &tile, const QFont &base,
                                  const QModelIndex &index) const
{
    QPainter *painter = &card;
    const qreal w = tile.width();
    const qreal h = tile.height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme::lightGrey);
    painter->drawRoundedRect(cardRect(tile), 15, 15);

    const QRectF content = contentRect(tile);
    const qreal radius = w * 0.05;
    const QRectF avatar(content.left(), content.top(), radius * 2, radius * 2);
    paintAvatar(*painter, avatar, index);

    // The gallery, the time and the author, beside the avatar.
    const qreal textLeft = avatar.right() + w * 0.02;
    // The user's own cards give up 20 pixels even without the pointer over them, since one cached
    // picture serves both cases. At 350 wide the text ends at 329 - 20 = 309, clear of the delete
    // button at 317.
    const qreal textWidth = content.right() - textLeft -
                            (index.data(BoardCardsModel::MineRole).toBool() ? deleteButtonSize + 4 : 0);
    const QFont galleryFont = fontOf(base, w * 0.035, true);
    const QFont smallFont = fontOf(base, w * 0.03);
    const QFontMetricsF galleryMetrics(galleryFont);
    const QFontMetricsF smallMetrics(smallFont);
    const QString gallery = index.data(BoardCardsModel::BoardNameRole).toString();
    const qreal galleryWidth = qMin(galleryMetrics.horizontalAdvance(gallery), textWidth);
    painter->setFont(galleryFont);
    painter->setPen(theme::text);
    const QRectF galleryBox(textLeft, avatar.top(), galleryWidth, galleryMetrics.height());
    painter->drawText(galleryBox, Qt::AlignLeft | Qt::AlignVCenter,
                      galleryMetrics.elidedText(gallery, Qt::ElideRight, textWidth));
    // The time gets what the gallery's name leaves. A name that fills the width puts timeLeft past
    // the end, and the time is left out.
    const qreal timeLeft = galleryBox.right() + w * 0.02;
    if (timeLeft < textLeft + textWidth) {
        painter->setFont(smallFont);
        painter->setPen(theme::grey);
        const qreal timeWidth = textLeft + textWidth - timeLeft;
        painter->drawText(QRectF(timeLeft, galleryBox.top(), timeWidth, galleryBox.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(index.data(BoardCardsModel::TimeRole).toString(),
                                                  Qt::ElideRight, timeWidth));
    }
    const QVariant author = index.data(BoardCardsModel::AuthorRole);
    const QRectF authorBox(textLeft, galleryBox.bottom(), textWidth, smallMetrics.height());
    painter->setFont(smallFont);
    painter->setPen(theme::hint);
    // While the author's profile loads its place stays empty.
    if (author.isValid())
        painter->drawText(authorBox, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(author.toString(), Qt::ElideRight, textWidth));

    // The title and the first text of the body, one line each.
    const QFont titleFont = fontOf(base, w * 0.04, true);
    const QFontMetricsF titleMetrics(titleFont);
    // The author's line counts even while it is empty, so the title does not move when the profile
    // arrives.
    const qreal headerBottom = qMax(avatar.bottom(), authorBox.bottom());
    const QRectF titleBox(content.left(), headerBottom + h * 0.02, content.width(), titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(theme::text);
    painter->drawText(
        titleBox, Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, content.width()));
    const QFont bodyFont = fontOf(base, w * 0.035);
    const QFontMetricsF bodyMetrics(bodyFont);
    const QRectF bodyBox(content.left(), titleBox.bottom() + h * 0.02, content.width(), bodyMetrics.height());
    QString body = index.data(BoardCardsModel::FirstTextRole).toString();
    // The body has room for one line, and drawText() would start a new one at each line break.
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter->setFont(bodyFont);
    painter->drawText(bodyBox, Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(body, Qt::ElideRight, content.width()));

    paintBottomRow(*painter, bottomRow(tile), base, index);
    painter->restore();
}

void BoardCardDelegate::paintBottomRow(QPainter &painter, const QRect &row, const QFont &base,
                                       const QModelIndex &index) const
{
    const int third = row.width() / 3;
    const QRect like(row.left(), row.top(), third, row.height());
    const QRect comment(row.left() + third, row.top(), third, row.height());
    // The last part takes the remainder of the division: a row of 308 gives 102, 102 and 104.
    const QRect share(row.left() + 2 * third, row.top(), row.width() - 2 * third, row.height());
    QFont font = base;
    font.setPixelSize(12);

    paintHeart(painter, iconBox(like), index.data(BoardCardsModel::LikedRole).toBool());
    const qint64 likes = index.data(BoardCardsModel::LikeCountRole).toLongLong();
    // A count below 1 is passed as an empty string, so the label stands alone instead of showing a
    // 0.
    drawLabelled(painter, like, font, likeLabel, likes >= 1 ? QString::number(likes) : QString());

    drawBubble(painter, iconBox(comment));
    const qint64 comments = index.data(BoardCardsModel::CommentCountRole).toLongLong();
    drawLabelled(painter, comment, font, commentLabel, comments >= 1 ? QString::number(comments) : QString());

    drawShare(painter, iconBox(share));
    drawLabelled(painter, share, font, shareLabel, QString());
}

} // namespace hl

#include "moc_board_card_delegate.cpp"
