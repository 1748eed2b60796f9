/*
 * Draws the cards of the space picker straight from model roles and tells which part of a card a
 * point falls on. Geometry is computed from the card's rectangle by small helpers; the delete and
 * details rectangles come from partRect both when painting and in partAt, so a click lands on what
 * is drawn. paint works from the frame through the top row, description and owner to the failure
 * text and details label. Owner pictures come from the shared image store and are asked for while
 * painting. The creation entry is skipped by paint and has no separate parts.
 */
#include "features/spaces/views/space_card_delegate.h"

#include "features/spaces/views/space_avatar.h"
#include "features/spaces/views/space_cards_model.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOptionButton>

namespace hl {

namespace {

// Logical pixels within a 250 x 160 card. The content is 250 - 12 - 12 = 226 wide, the top row
// covers y 10 to 33 and the bottom row y 124 to 151.
constexpr int cardLeftMargin = 12;
constexpr int cardTopMargin = 10;
constexpr int cardRightMargin = 12;
constexpr int cardBottomMargin = 8;
constexpr int cardTopRowHeight = 24;
constexpr int cardBottomRowHeight = 28;
constexpr int cardRowGap = 6;
constexpr int cardSmallGap = 4;
constexpr int visibilityIconSize = 18;
constexpr int cardButtonSize = 24;
constexpr int ownerAvatarSize = 22;
constexpr int ownerSpinnerSize = 16;
constexpr int detailsWidth = 72;

const QString detailsLabel = QStringLiteral("상세보기");

// A label outside these three gives a null string; then no icon is drawn and the title starts
// further left.
QString visibilityGlyph(const QString &label)
{
    if (label == u"멤버만")
        return QStringLiteral("👥");
    if (label == u"비공개")
        return QStringLiteral("🔒");
    if (label == u"공개")
        return QStringLiteral("🔗");
    return {};
}

// The glyph drawn once per label: colour glyphs are decoded again each time text holding them is
// laid out, which every repaint of the tab would do for every card.
QPixmap visibilityIcon(const QString &label, qreal pixelRatio)
{
    // Shared by the delegates of the process and filled on first use; a label without a glyph
    // returns before the insert and leaves no entry.
    static QHash<QString, QPixmap> drawn;
    const QString key = label + QLatin1Char('@') + QString::number(pixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QString glyph = visibilityGlyph(label);
    if (glyph.isEmpty())
        return {};
    // At a ratio of 1.5 this is 27 x 27 device pixels, addressed below as 18 x 18 because the
    // ratio is set before the painter opens.
    QPixmap picture(QSize(visibilityIconSize, visibilityIconSize) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // A new pixmap starts with undefined content, so it is cleared before the glyph goes on top.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, visibilityIconSize, visibilityIconSize), Qt::AlignCenter, glyph);
    painter.end();
    drawn.insert(key, picture);
    return picture;
}

// An option can come without a widget; the application's style then stands in.
const QStyle *cardStyleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// Works on a copy, and sets both size and weight, so a bold or differently sized base font does
// not carry over. Pixel sizes keep the text in step with the fixed card.
QFont cardFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect cardTopRow(const QRect &card)
{
    return QRect(card.left() + cardLeftMargin, card.top() + cardTopMargin,
                 card.width() - cardLeftMargin - cardRightMargin, cardTopRowHeight);
}

QRect cardBottomRow(const QRect &card)
{
    // QRect::bottom() is the last pixel inside, hence the + 1: for a card at 0 it is 159, and 159
    // - 8 - 28 + 1 = 124.
    return QRect(card.left() + cardLeftMargin, card.bottom() - cardBottomMargin - cardBottomRowHeight + 1,
                 card.width() - cardLeftMargin - cardRightMargin, cardBottomRowHeight);
}

// "처리 실패", right before "상세보기".
QRect failureRect(const QRect &card, const QString &failure, const QFont &font)
{
    // The box grows to the left from a fixed right edge: 237 - 72 - 4 = 161, so a text 50 wide
    // covers x 112 to 161. The font passed in must be the one used for drawing, or the text and
    // the room kept for it differ.
    const QRect bottom = cardBottomRow(card);
    const int width = QFontMetrics(font).horizontalAdvance(failure);
    const int right = bottom.right() - detailsWidth - cardSmallGap;
    return QRect(right - width + 1, bottom.top(), width, bottom.height());
}

} // namespace

SpaceCardDelegate::SpaceCardDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent)
    : RowDelegate(parent), m_images(std::move(images))
{
}

// The hover flag comes from the view through the option, so the answer holds for that one
// painting.
bool SpaceCardDelegate::showsDelete(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    return (option.state & QStyle::State_MouseOver) && index.data(SpaceCardsModel::MineRole).toBool();
}

QRect SpaceCardDelegate::partRect(Part part, const QRect &card)
{
    const QRect top = cardTopRow(card);
    switch (part) {
    case CheckBox:
        return QRect(top.left(), top.top(), cardButtonSize, top.height());
    case DeleteButton:
        // For a card at 0 this covers x 214 to 237 and y 10 to 33, a square at the right end of
        // the top row.
        return QRect(top.right() - cardButtonSize + 1, top.top(), cardButtonSize, cardButtonSize);
    case DetailsButton: {
        const QRect bottom = cardBottomRow(card);
        return QRect(bottom.right() - detailsWidth + 1, bottom.top(), detailsWidth, bottom.height());
    }
    }
    // A value outside the enum gets an empty rectangle, which contains no point.
    return {};
}

QImage SpaceCardDelegate::ownerPicture(const QModelIndex &index) const
{
    // A null image covers four cases: no address, no store, a picture still loading and one that
    // failed. paintOwner passes it on together with the letter.
    const QString url = index.data(SpaceCardsModel::OwnerPictureRole).toString();
    if (url.isEmpty() || !m_images)
        return {};
    // Asking starts the download; the view draws again when it ends.
    const richtext::ImageStore::Picture picture = m_images->picture(url);
    return picture.status == richtext::ImageStore::Status::Ready ? picture.image : QImage();
}

void SpaceCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (index.data(SpaceCardsModel::CreatesRole).toBool())
        return;
    // The item's rectangle may be larger than the card; the card sits at its top left. partAt
    // builds the same rectangle, and the two have to stay alike.
    const QRect card(option.rect.topLeft(), QSize(cardWidth, cardHeight));
    // The view uses one painter for many items, so the pens, fonts and hints set here must not
    // leak into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(SpaceCardsModel::SelectedRole).toBool();
    const qreal border = selected ? 2 : 1;
    painter->setPen(QPen(selected ? theme::chosenCardBorder : theme::divider, border));
    painter->setBrush(theme::cardBackground);
    painter->drawRoundedRect(QRectF(card).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10, 10);

    // paintTop takes its geometry from the option's rectangle, so it gets a copy narrowed to the
    // card, with state and palette kept.
    QStyleOptionViewItem cardOption = option;
    cardOption.rect = card;
    paintTop(*painter, cardOption, index);

    const QFont small = cardFont(option.font, 12);
    const QFontMetrics smallMetrics(small);
    const QRect top = cardTopRow(card);
    // Starts at y 33 + 1 + 6 = 40. With a line spacing of 15 it is 45 high and ends at y 84, well
    // above the bottom row.
    const QRect description(top.left(), top.bottom() + 1 + cardRowGap, top.width(),
                            smallMetrics.lineSpacing() * 3);
    // Three lines at most: what does not fit is cut.
    painter->save();
    painter->setFont(small);
    painter->setPen(theme::excerptText);
    // Intersecting keeps the clip the view may have set; replacing it could paint outside the area
    // being redrawn. The inner restore lifts this clip before the owner row, which lies outside
    // it.
    painter->setClipRect(description, Qt::IntersectClip);
    painter->drawText(description, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(SpaceCardsModel::DescriptionRole).toString());
    painter->restore();

    paintOwner(*painter, card, index);
    const QString failure = index.data(SpaceCardsModel::FailureRole).toString();
    if (!failure.isEmpty()) {
        // paintOwner leaves its own font and pen on the painter, so both are set again here. It
        // measures this text in the same 12 pixel bold font to keep the name clear of it.
        painter->setFont(cardFont(option.font, 12, true));
        painter->setPen(theme::messageRed);
        painter->drawText(failureRect(card, failure, painter->font()), Qt::AlignRight | Qt::AlignVCenter,
                          failure);
    }
    painter->setFont(option.font);
    painter->setPen(theme::actionButton);
    painter->drawText(partRect(DetailsButton, card), Qt::AlignCenter, detailsLabel);
    painter->restore();
}

void SpaceCardDelegate::paintTop(QPainter &painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect top = cardTopRow(option.rect);
    const QStyle *style = cardStyleOf(option);
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
    QStyleOptionButton box;
    // Centred by the style's own indicator size, which differs between styles.
    box.rect = QRect(top.left(), top.center().y() - indicator / 2, indicator, indicator);
    box.state = QStyle::State_Enabled |
                (index.data(SpaceCardsModel::SelectedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
    box.palette = option.palette;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, option.widget);
    // x runs along the row: with an indicator of 16 it is 27 + 1 + 4 = 32, and after an icon 32 +
    // 18 + 4 = 54.
    int x = box.rect.right() + 1 + cardSmallGap;

    const QPixmap icon = visibilityIcon(index.data(SpaceCardsModel::VisibilityRole).toString(),
                                        painter.device()->devicePixelRatioF());
    if (!icon.isNull()) {
        painter.drawPixmap(x, top.center().y() - visibilityIconSize / 2, icon);
        x += visibilityIconSize + cardSmallGap;
    }

    const QFont titleFont = cardFont(option.font, 14, true);
    painter.setFont(titleFont);
    painter.setPen(option.palette.color(QPalette::WindowText));
    // The button's place is kept free even while it is hidden, so the title does not jump when the
    // pointer enters.
    const QRect deleteButton = partRect(DeleteButton, option.rect);
    const QRect title(x, top.top(), deleteButton.left() - cardSmallGap - x, top.height());
    // data() without a role reads the display text. With x at 54 the box is 214 - 4 - 54 = 156
    // wide, so the cut falls at 140, the smaller of the two.
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(index.data().toString(), Qt::ElideRight,
                                                        std::min(cardWidth - 110, title.width())));
    if (showsDelete(option, index)) {
        painter.setFont(option.font);
        painter.drawText(deleteButton, Qt::AlignCenter, QStringLiteral("✕"));
    }
}

void SpaceCardDelegate::paintOwner(QPainter &painter, const QRect &card, const QModelIndex &index) const
{
    const QRect bottom = cardBottomRow(card);
    const QString name = index.data(SpaceCardsModel::OwnerNameRole).toString();
    // The letter decides between the two looks. Without it neither avatar nor name is drawn, while
    // paint still adds the failure text and the details label.
    if (index.data(SpaceCardsModel::OwnerLetterRole).isNull()) {
        // The profile is on its way, or could not be had.
        const QRectF spinner(bottom.left() + 2, bottom.center().y() - ownerSpinnerSize / 2.0 + 2,
                             ownerSpinnerSize - 4, ownerSpinnerSize - 4);
        painter.setPen(QPen(theme::faintText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: the arc
        // starts at the top and runs 270 degrees, leaving the upper right quarter open.
        painter.drawArc(spinner, 90 * 16, 270 * 16);
        return;
    }
    const QRectF avatar(bottom.left(), bottom.center().y() - ownerAvatarSize / 2.0 + 0.5, ownerAvatarSize,
                        ownerAvatarSize);
    SpaceAvatar::paint(painter, avatar, index.data(SpaceCardsModel::OwnerLetterRole).toString(),
                       ownerPicture(index));
    const QFont small = cardFont(painter.font(), 12);
    const int left = int(avatar.right()) + 6;
    const QString failure = index.data(SpaceCardsModel::FailureRole).toString();
    // The name ends before whatever stands to its right. It starts at 34 + 6 = 40, so it gets 166
    // - 4 - 40 = 122 pixels, or 112 - 4 - 40 = 68 next to a failure text 50 wide.
    const int right = failure.isEmpty() ? partRect(DetailsButton, card).left()
                                        : failureRect(card, failure, cardFont(painter.font(), 12, true)).left();
    const QRect nameBox(left, bottom.top(), right - cardSmallGap - left, bottom.height());
    painter.setFont(small);
    painter.setPen(theme::excerptText);
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(small).elidedText(name, Qt::ElideRight, nameBox.width()));
}

QSize SpaceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    return {index.data(SpaceCardsModel::CreatesRole).toBool() ? creationWidth : cardWidth, cardHeight};
}

int SpaceCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                              const QPoint &point) const
{
    if (index.data(SpaceCardsModel::CreatesRole).toBool())
        return wholeRow;
    const QRect card(option.rect.topLeft(), QSize(cardWidth, cardHeight));
    // The target is the full 24 x 24 area, larger than a typical drawn indicator, so a near miss
    // still toggles the box.
    if (partRect(CheckBox, card).contains(point))
        return CheckBox;
    // Hover is not asked for, since a pointer at this spot is already over the card. On someone
    // else's card the same point, say (220, 20), counts as the whole row.
    if (index.data(SpaceCardsModel::MineRole).toBool() && partRect(DeleteButton, card).contains(point))
        return DeleteButton;
    if (partRect(DetailsButton, card).contains(point))
        return DetailsButton;
    return wholeRow;
}

} // namespace hl

#include "moc_space_card_delegate.cpp"
