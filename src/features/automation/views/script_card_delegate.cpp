/*
 * Draws a script card from the roles of ScriptCardsModel and tells which part of it lies under a
 * point. Painting and hit testing both take the button places from partRect, so the two can't
 * drift apart. paint goes from the frame to the tile and buttons, then the name, the chips, the
 * description and the footer, and leaves the painter as it found it. Shared geometry and drawing
 * come from browser_card, with scriptLook passed wherever a call needs this kind of card's
 * measures.
 */
#include "features/automation/views/script_card_delegate.h"

#include "features/automation/views/browser_card.h"
#include "features/automation/views/script_cards_model.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr browser_card::Look scriptLook{48, 34, 32};
constexpr int badgeSize = 18;
constexpr int gap = 8;

} // namespace

// Buttons take numbered slots, delete 0, add 1 and view 2, whether or not the card shows a delete
// button, so the other two don't move. A value outside the enumerators gives a null rectangle,
// which contains no point.
QRect ScriptCardDelegate::partRect(Part part, const QRect &card)
{
    switch (part) {
    case DeleteButton:
        return browser_card::buttonRect(card, 0);
    case AddButton:
        return browser_card::buttonRect(card, 1);
    case ViewButton:
        return browser_card::buttonRect(card, 2);
    case LikeCounter:
        return browser_card::likeRect(card, scriptLook);
    }
    return {};
}

void ScriptCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect card = cardRect(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    browser_card::paintFrame(*painter, card, option.state & QStyle::State_MouseOver);

    paintTop(*painter, card, index);

    const QFont nameFont = browser_card::pixelFont(option.font, 14, true);
    const QRect name = browser_card::nameRect(card, scriptLook, nameFont);
    browser_card::paintName(*painter, name, nameFont, index.data().toString());

    paintChips(*painter, card, option.font, index);

    const QString description = index.data(ScriptCardsModel::DescriptionRole).toString();
    const QFont small = browser_card::pixelFont(option.font, 12);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A name ending at row 99
    // puts the chips at 108 and the description at 116 plus badgeHeight.
    const int descriptionTop = name.bottom() + 1 + gap + browser_card::badgeHeight + gap;
    const int lines = QFontMetrics(small).lineSpacing();
    // Space left above the footer, less a gap. With the footer at 250 and the description at 200
    // it is 42; at a line spacing of 15 the box becomes min(42, 30) = 30 high. Below 15, or when
    // negative, no description is drawn.
    const int free = browser_card::footerRect(card, scriptLook).top() - gap - descriptionTop;
    if (!description.isEmpty() && free >= lines) {
        // At most two lines, fewer when the card has no room for them.
        const QRect box(name.left(), descriptionTop, name.width(), std::min(free, 2 * lines));
        painter->save();
        painter->setFont(small);
        painter->setPen(theme::hintOnDark);
        // Intersecting keeps any clip already on the painter instead of replacing it, and the
        // inner save and restore lift this one again before the footer.
        painter->setClipRect(box, Qt::IntersectClip);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description);
        painter->restore();
    }

    browser_card::paintFooter(*painter, card, scriptLook, option.font, browser_card::Footer::of(index));
    painter->restore();
}

// Font, pen and brush set here stay on the painter after the return, so later steps have to set
// their own, as paintChips does from its base font.
void ScriptCardDelegate::paintTop(QPainter &painter, const QRect &card, const QModelIndex &index) const
{
    const bool own = index.data(ScriptCardsModel::OwnRole).toBool();
    const QRect tile = browser_card::tileRect(card, scriptLook);
    browser_card::paintTile(painter, tile, own, browser_card::pixelFont(painter.font(), 16, true));

    const auto sharing = ScriptCardRow::Sharing(index.data(ScriptCardsModel::SharingRole).toInt());
    if (sharing != ScriptCardRow::Sharing::None) {
        // The badge overhangs the tile's bottom-right corner: a tile whose right() is 47 gets a
        // badge from x 34 to 52.
        const QRectF badge(tile.right() - badgeSize + 5, tile.bottom() - badgeSize + 5, badgeSize, badgeSize);
        const bool hidden = sharing == ScriptCardRow::Sharing::HiddenCode;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hidden ? theme::messageOrange : theme::messageGreen);
        painter.drawEllipse(badge);
        paintGlyph(painter, hidden ? Glyph::EyeOff : Glyph::Copy, badge.adjusted(3, 3, -3, -3),
                   theme::textOnDark);
    }

    const bool canView = index.data(ScriptCardsModel::CanViewRole).toBool();
    paintGlyph(painter, canView ? Glyph::Eye : Glyph::EyeOff,
               QRectF(partRect(ViewButton, card)).adjusted(5, 5, -5, -5), theme::textOnDark);
    const bool canAdd = index.data(ScriptCardsModel::CanAddRole).toBool();
    painter.setFont(browser_card::pixelFont(painter.font(), 18, true));
    painter.setPen(canAdd ? theme::textOnDark : theme::hintOnDark);
    painter.drawText(partRect(AddButton, card), Qt::AlignCenter,
                     canAdd ? QStringLiteral("+") : QStringLiteral("⊘"));
    // The same ownership test decides in partAt whether this area reacts, so the two have to stay
    // alike.
    if (own) {
        painter.setPen(theme::textOnDark);
        painter.setFont(browser_card::pixelFont(painter.font(), 14));
        painter.drawText(partRect(DeleteButton, card), Qt::AlignCenter, QStringLiteral("✕"));
    }
}

void ScriptCardDelegate::paintChips(QPainter &painter, const QRect &card, const QFont &base,
                                    const QModelIndex &index) const
{
    painter.setFont(browser_card::pixelFont(base, 11, true));
    // Has to use the same 14 pixel bold font as the name in paint, since nameRect is given it;
    // another font could shift the chips against the name.
    const int top =
        browser_card::nameRect(card, scriptLook, browser_card::pixelFont(base, 14, true)).bottom() + 1 + gap;
    // The returned x is where the sharing chip begins.
    const int left = browser_card::paintBadge(
        painter, card.left() + browser_card::margin, top,
        QString::number(index.data(ScriptCardsModel::CellCountRole).toInt()) + QStringLiteral(" cells"),
        theme::blue);
    const auto sharing = ScriptCardRow::Sharing(index.data(ScriptCardsModel::SharingRole).toInt());
    if (sharing == ScriptCardRow::Sharing::None)
        return;
    const bool hidden = sharing == ScriptCardRow::Sharing::HiddenCode;
    browser_card::paintBadge(painter, left, top,
                             hidden ? QStringLiteral("HIDDEN") : QStringLiteral("FORK & EDIT"),
                             hidden ? theme::messageOrange : theme::messageGreen);
}

QString ScriptCardDelegate::partToolTip(const QModelIndex &index, int part) const
{
    switch (part) {
    case ViewButton:
        return index.data(ScriptCardsModel::CanViewRole).toBool() ? QStringLiteral("View Code")
                                                                  : QStringLiteral("Code Hidden");
    case AddButton:
        return index.data(ScriptCardsModel::CanAddRole).toBool() ? QStringLiteral("Add to Scenario")
                                                                 : QStringLiteral("Cannot Add");
    case DeleteButton:
        return QStringLiteral("Delete Script");
    default:
        return {};
    }
}

// Tests the parts one by one and answers wholeRow when none holds the point. On another user's
// card the delete slot is passed over, so a point there goes on to the tests below. The view and
// add buttons are reported whatever CanViewRole and CanAddRole say, so the result alone does not
// mean that the action is allowed.
int ScriptCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                               const QPoint &point) const
{
    const QRect card = cardRect(option);
    if (partRect(ViewButton, card).contains(point))
        return ViewButton;
    if (partRect(AddButton, card).contains(point))
        return AddButton;
    if (index.data(ScriptCardsModel::OwnRole).toBool() && partRect(DeleteButton, card).contains(point))
        return DeleteButton;
    if (partRect(LikeCounter, card).contains(point))
        return LikeCounter;
    return wholeRow;
}

} // namespace hl

#include "moc_script_card_delegate.cpp"
