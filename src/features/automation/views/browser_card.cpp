/*
 * Computes where the parts of a card lie and paints them, with free functions that keep no state.
 * Each rectangle is derived from the card's outer rectangle, so a caller can ask for a part's
 * place without painting it. Footer::of() collects a row's values from the model; paintFooter()
 * then places the counters from the right and gives the owner or the creation date the room that
 * is left. Except for paintName(), the painting functions leave the painter's pen, brush or font
 * changed.
 */
#include "features/automation/views/browser_card.h"

#include "features/automation/views/browser_card_row.h"
#include "ui/circle_picture.h"
#include "ui/theme_colors.h"

#include <QPainter>

#include <algorithm>

namespace hl::browser_card {

namespace {

// "♥ 12" and "▶ 3" at the right of the footer: the like counter's and the use counter's boxes.
constexpr int counterWidth = 40;
// The least room between the counters' texts and before them.
constexpr int counterGap = 8;

// The owner's avatar (or the ring while it loads) and their name over their address, or one line.
void paintOwner(QPainter &painter, const QRect &footer, int right, const Look &look, const QFont &base,
                const Footer &data)
{
    const QFont small = pixelFont(base, 12);
    const QFontMetrics metrics(small);
    const QRectF avatar(footer.left(), footer.center().y() - look.avatarSize / 2.0, look.avatarSize,
                        look.avatarSize);
    // QRectF::right() is left plus width, so the text starts 6 pixels after the circle: left 12
    // and size 24 give 42.
    const int textLeft = int(avatar.right()) + 6;
    const QRect text(textLeft, footer.top(), right - textLeft, footer.height());
    QString first;
    QString second;
    // State 0 means the owner is still loading, 1 means known, and any other value is shown as an
    // unknown user with the creation date below.
    if (data.ownerState == 0) {
        const qreal inset = look.avatarSize / 4.0;
        painter.setPen(QPen(theme::hintOnDark, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc starts at the top and runs 270 degrees, which leaves the upper right quarter open.
        painter.drawArc(avatar.adjusted(inset, inset, -inset, -inset), 90 * 16, 270 * 16);
        first = QStringLiteral("Loading... • ") + data.created;
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::avatarOnDark);
        painter.drawEllipse(avatar);
        if (data.ownerPicture.isNull()) {
            painter.setPen(theme::textOnDark);
            painter.drawText(avatar, Qt::AlignCenter, data.ownerLetter);
        } else {
            paintCirclePicture(painter, avatar, data.ownerPicture);
        }
        first = data.ownerState == 1 ? data.ownerName : QStringLiteral("Unknown user");
        second = data.ownerState == 1 ? data.ownerEmail : data.created;
    }
    painter.setPen(theme::textOnDark);
    // Empty while loading, and also for a known owner without an address; the one line is then
    // centred in the full height.
    if (second.isEmpty()) {
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(first, Qt::ElideRight, text.width()));
        return;
    }
    // The lower half takes the odd pixel: a height of 25 splits into 12 and 13. QRect::bottom() is
    // the last row inside, hence the + 1 below.
    const QRect upper(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect lower(text.left(), upper.bottom() + 1, text.width(), text.height() - upper.height());
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(first, Qt::ElideRight, text.width()));
    const QFont smaller = pixelFont(base, 10);
    painter.setFont(smaller);
    painter.setPen(theme::hintOnDark);
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(smaller).elidedText(second, Qt::ElideRight, text.width()));
    // paintFooter() draws the counters after this call and has measured them in the 12 pixel font,
    // so that font must be back in place.
    painter.setFont(small);
}

} // namespace

Footer Footer::of(const QModelIndex &index)
{
    // The values are matched by position, so their order must follow Footer's declaration. A role
    // the model does not supply reads as false, 0 or empty, and a missing owner state therefore
    // means loading.
    return {index.data(BrowserCardRow::OwnRole).toBool(),
            index.data(BrowserCardRow::CreatedRole).toString(),
            index.data(BrowserCardRow::OwnerStateRole).toInt(),
            index.data(BrowserCardRow::OwnerLetterRole).toString(),
            index.data(BrowserCardRow::OwnerPictureRole).value<QImage>(),
            index.data(BrowserCardRow::OwnerNameRole).toString(),
            index.data(BrowserCardRow::OwnerEmailRole).toString(),
            index.data(BrowserCardRow::LikedRole).toBool(),
            index.data(BrowserCardRow::LikesRole).toLongLong(),
            index.data(BrowserCardRow::UsageRole).toLongLong()};
}

QFont pixelFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void paintFrame(QPainter &painter, const QRect &card, bool hovered)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(hovered ? theme::darkCard.lighter(115) : theme::darkCard);
    painter.drawRoundedRect(card, 12, 12);
}

QRect tileRect(const QRect &card, const Look &look)
{
    return QRect(card.left() + margin, card.top() + margin, look.tileSize, look.tileSize);
}

void paintTile(QPainter &painter, const QRect &tile, bool own, const QFont &font)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(own ? theme::ownScript : theme::messageGreen);
    painter.drawRoundedRect(tile, 10, 10);
    painter.setPen(theme::textOnDark);
    painter.setFont(font);
    painter.drawText(tile, Qt::AlignCenter, own ? QStringLiteral("</>") : QStringLiteral("◎"));
}

QRect buttonRect(const QRect &card, int slot)
{
    // QRect::right() is the last column inside, so the + 1 turns it into the edge just past the
    // buttons.
    const int right = card.right() - margin + 1;
    // Slot 0 is the rightmost; each further slot lies one button and a gap of 4 to the left.
    return QRect(right - (slot + 1) * buttonSize - slot * 4, card.top() + margin, buttonSize, buttonSize);
}

QRect nameRect(const QRect &card, const Look &look, const QFont &font)
{
    // Room for two lines of the given font, 8 pixels below the tile. paintName() must get the same
    // font for the height to fit.
    return QRect(card.left() + margin, card.top() + margin + look.tileSize + 8, card.width() - 2 * margin,
                 QFontMetrics(font).lineSpacing() * 2);
}

void paintName(QPainter &painter, const QRect &name, const QFont &font, const QString &text)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(theme::textOnDark);
    // Cuts off what wraps past the rectangle. Intersecting keeps a clip the painter already had,
    // and restore() removes this one.
    painter.setClipRect(name, Qt::IntersectClip);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
}

int paintBadge(QPainter &painter, int left, int top, const QString &text, const QColor &colour)
{
    // The badge is sized by the painter's current font, so the caller sets that first.
    const QFontMetrics metrics(painter.font());
    const QRect box(left, top, metrics.horizontalAdvance(text) + 16, badgeHeight);
    QColor fill = colour;
    fill.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colour.lighter(130));
    painter.drawText(box, Qt::AlignCenter, text);
    // Returns the left edge for a next badge, after a gap of 6. With left 10 and a text 50 wide,
    // the box is 66 wide, right() is 75 and the result is 82.
    return box.right() + 1 + 6;
}

QRect footerRect(const QRect &card, const Look &look)
{
    // The + 1 makes up for bottom() being the last row inside. For a card of rows 0 to 199, a
    // margin of 12 and a footer 30 high, the footer takes rows 158 to 187 and leaves 12 below.
    return QRect(card.left() + margin, card.bottom() - margin - look.footerHeight + 1,
                 card.width() - 2 * margin, look.footerHeight);
}

QRect usageRect(const QRect &card, const Look &look)
{
    const QRect footer = footerRect(card, look);
    return QRect(footer.right() - counterWidth + 1, footer.top(), counterWidth, footer.height());
}

QRect likeRect(const QRect &card, const Look &look)
{
    return usageRect(card, look).translated(-counterWidth - 4, 0);
}

void paintFooter(QPainter &painter, const QRect &card, const Look &look, const QFont &base,
                 const Footer &footer)
{
    const QRect row = footerRect(card, look);
    const QFont small = pixelFont(base, 12);
    const QFontMetrics metrics(small);
    painter.setFont(small);
    // The counters are drawn from the right edge of their boxes leftwards, a large count past its box;
    // the text on the left ends before the like counter's text begins, cut short with an ellipsis.
    const QString usage = QStringLiteral("▶ ") + QString::number(footer.usage);
    const QRect usageBox = usageRect(card, look);
    const QRect usageText(usageBox.right() + 1 - metrics.horizontalAdvance(usage), row.top(),
                          metrics.horizontalAdvance(usage), row.height());
    const QString likes =
        (footer.liked ? QStringLiteral("♥ ") : QStringLiteral("♡ ")) + QString::number(footer.likes);
    // The like counter ends at its own box unless the use counter reaches too far left. If the
    // like box ends at 256, a use text starting at 270 leaves it there, but one starting at 240
    // moves the end to 232.
    const int likesRight = std::min(likeRect(card, look).right() + 1, usageText.left() - counterGap);
    const QRect likesText(likesRight - metrics.horizontalAdvance(likes), row.top(),
                          metrics.horizontalAdvance(likes), row.height());
    const int textRight = likesText.left() - counterGap;
    if (footer.own) {
        painter.setPen(theme::hintOnDark);
        // Large counts can use up the whole row; the width then stops at 0 instead of going
        // negative.
        const QRect created(row.left(), row.top(), std::max(0, textRight - row.left()), row.height());
        painter.drawText(created, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QStringLiteral("Created: ") + footer.created, Qt::ElideRight,
                                            created.width()));
    } else {
        paintOwner(painter, row, textRight, look, base, footer);
    }
    // Both branches above change the pen, so each counter sets its own colour again.
    painter.setPen(footer.liked ? theme::messageRed : theme::hintOnDark);
    painter.drawText(likesText, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, likes);
    painter.setPen(theme::hintOnDark);
    painter.drawText(usageText, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, usage);
}

} // namespace hl::browser_card
