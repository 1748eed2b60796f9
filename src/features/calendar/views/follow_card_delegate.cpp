/*
 * Lays out and paints the card of one user, and tells whether a point is on its button. The column
 * of face, two text lines and button is centred as a block, and painting works down from its top.
 * Both painting and hit testing take the button's place from the same function, so a change there
 * moves what is seen and what reacts together. The contents come from the model's roles, the
 * picture from the image store.
 */
#include "features/calendar/views/follow_card_delegate.h"

#include "features/calendar/views/follow_cards_model.h"
#include "features/calendar/views/person_avatar.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr int faceRadius = 40;
constexpr int onlineDot = 15;
constexpr int followButtonWidth = 80;
constexpr int followButtonHeight = 30;
constexpr int followSpinner = 10;
constexpr int cardLineGap = 6;
constexpr int cardTextPixels = 12;

QRect cellOf(const QStyleOptionViewItem &option)
{
    // The card keeps its fixed size at the item's top left corner, so spare room in a larger item
    // falls to the right and below.
    return QRect(option.rect.topLeft(), QSize(FollowCardDelegate::cellSize, FollowCardDelegate::cellSize));
}

QFont cardFontOf(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

// The lines under the face, top to bottom: the name, the address, the button, centred in the cell.
int contentTop(const QRect &cell, int lineHeight)
{
    const int height = 2 * faceRadius + cardLineGap + 2 * lineHeight + cardLineGap + followButtonHeight;
    return cell.top() + (cell.height() - height) / 2;
}

int lineHeightOf(const QFont &base)
{
    return QFontMetrics(cardFontOf(base, cardTextPixels)).height();
}

} // namespace

FollowCardDelegate::FollowCardDelegate(richtext::ImageStore *images, QObject *parent)
    : RowDelegate(parent), m_images(images)
{
}

QRect FollowCardDelegate::buttonRect(const QRect &cell)
{
    const int lineHeight = QFontMetrics(cardFontOf(QFont(), cardTextPixels)).height();
    const int top = contentTop(cell, lineHeight) + 2 * faceRadius + 2 * cardLineGap + 2 * lineHeight;
    // The centre of an even width is rounded down, hence the 1: in a cell from 0 to 189 the centre
    // is 94, and the button starts at 55 with 55 free on either side.
    return QRect(cell.center().x() - followButtonWidth / 2 + 1, top, followButtonWidth, followButtonHeight);
}

void FollowCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect cell = cellOf(option);
    const QFont small = cardFontOf(option.font, cardTextPixels);
    const int lineHeight = lineHeightOf(option.font);
    int top = contentTop(cell, lineHeight);
    const QString name = index.data(Qt::DisplayRole).toString();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect face(cell.center().x() - faceRadius + 1, top, 2 * faceRadius, 2 * faceRadius);
    const QImage picture = readyPicture(m_images, index.data(FollowCardsModel::AvatarRole).toString());
    // Must be set before the name is shortened below, because the painter's metrics are those of
    // its current font.
    painter->setFont(cardFontOf(option.font, 14));
    // The inset leaves 64 of the face's 80 pixels for the name, since a circle is narrower away
    // from its middle.
    const QRect faceText = face.adjusted(8, 0, -8, 0);
    paintPersonFace(*painter, face, picture,
                    painter->fontMetrics().elidedText(name, Qt::ElideRight, faceText.width()),
                    theme::followFace, theme::text);
    if (index.data(FollowCardsModel::OnlineRole).toBool()) {
        // In Qt the right and bottom of a rectangle are its last pixels, so adding 1 makes the dot
        // end flush with the face: for a face from 0 to 79 it covers 65 to 79.
        const QRect dot(face.right() - onlineDot + 1, face.bottom() - onlineDot + 1, onlineDot, onlineDot);
        // The outline in the page's colour sets the dot apart from the picture behind it.
        painter->setPen(QPen(theme::pageBackground, 2));
        painter->setBrush(theme::messageGreen);
        painter->drawEllipse(dot);
    }
    top = face.bottom() + 1 + cardLineGap;

    painter->setFont(small);
    painter->setPen(theme::textOnDark);
    const QFontMetrics metrics(small);
    const QRect nameLine(cell.left() + 4, top, cell.width() - 8, lineHeight);
    painter->drawText(nameLine, Qt::AlignCenter, metrics.elidedText(name, Qt::ElideRight, nameLine.width()));
    // One line lower with the same width, so the address is shortened to the same limit as the
    // name.
    const QRect mailLine = nameLine.translated(0, lineHeight);
    painter->drawText(mailLine, Qt::AlignCenter,
                      metrics.elidedText(index.data(FollowCardsModel::EmailRole).toString(), Qt::ElideRight,
                                         mailLine.width()));

    const QRect button = buttonRect(cell);
    const int state = index.data(FollowCardsModel::FollowStateRole).toInt();
    // Until the follow list is known neither label would be true, so a ring stands in the middle
    // of the button's place.
    if (state == FollowCardsModel::Loading) {
        painter->setPen(QPen(theme::textOnDark, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRect(button.center().x() - followSpinner / 2,
                                   button.center().y() - followSpinner / 2, followSpinner, followSpinner));
    } else {
        const bool following = state == FollowCardsModel::Following;
        painter->setPen(Qt::NoPen);
        painter->setBrush(following ? theme::grey : theme::lightBlue);
        painter->drawRoundedRect(button, 4, 4);
        // The pen was switched off to fill the button without an outline; the label needs one
        // again.
        painter->setPen(theme::onTile);
        painter->drawText(button, Qt::AlignCenter,
                          following ? QStringLiteral("UnFollow") : QStringLiteral("Follow"));
    }
    painter->restore();
}

QSize FollowCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(cellSize, cellSize);
}

int FollowCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                               const QPoint &point) const
{
    // While the state is loading the button's area counts as the rest of the card, so it cannot be
    // hit before it is drawn.
    if (index.data(FollowCardsModel::FollowStateRole).toInt() != FollowCardsModel::Loading &&
        buttonRect(cellOf(option)).contains(point))
        return FollowButton;
    return wholeRow;
}

} // namespace hl

#include "moc_follow_card_delegate.cpp"
