#include "features/automation/views/script_card_delegate.h"

#include "features/automation/views/script_cards_model.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace hl {

namespace {

constexpr int cardMargin = 12;
constexpr int tileSize = 48;
constexpr int badgeSize = 18;
constexpr int buttonSize = 28;
constexpr int chipHeight = 20;
constexpr int bottomHeight = 34;
constexpr int avatarSize = 32;
constexpr int gap = 8;

QFont sized(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect nameRect(const QRect &card, const QFont &font)
{
    const int top = card.top() + cardMargin + tileSize + gap;
    return QRect(card.left() + cardMargin, top, card.width() - 2 * cardMargin,
                 QFontMetrics(font).lineSpacing() * 2);
}

QRect bottomRow(const QRect &card)
{
    return QRect(card.left() + cardMargin, card.bottom() - cardMargin - bottomHeight + 1,
                 card.width() - 2 * cardMargin, bottomHeight);
}

// "♥ 12" and "▶ 3" at the right of the bottom row: the like counter's and the use counter's boxes.
constexpr int counterWidth = 52;

QRect usageRect(const QRect &card)
{
    const QRect bottom = bottomRow(card);
    return QRect(bottom.right() - counterWidth + 1, bottom.top(), counterWidth, bottom.height());
}

void paintChip(QPainter &painter, const QRect &box, const QString &text, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    QColor fill = colour;
    fill.setAlpha(60);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, chipHeight / 2.0, chipHeight / 2.0);
    painter.setPen(colour.lighter(130));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QRect ScriptCardDelegate::partRect(Part part, const QRect &card)
{
    const int top = card.top() + cardMargin;
    const int right = card.right() - cardMargin + 1;
    switch (part) {
    case DeleteButton:
        return QRect(right - buttonSize, top, buttonSize, buttonSize);
    case AddButton:
        return QRect(right - 2 * buttonSize - 4, top, buttonSize, buttonSize);
    case ViewButton:
        return QRect(right - 3 * buttonSize - 8, top, buttonSize, buttonSize);
    case LikeCounter: {
        const QRect usage = usageRect(card);
        return usage.translated(-counterWidth - 4, 0);
    }
    }
    return {};
}

void ScriptCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QRect card(option.rect.topLeft(), m_cardSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush((option.state & QStyle::State_MouseOver) ? theme::darkCard.lighter(115)
                                                               : theme::darkCard);
    painter->drawRoundedRect(card, 12, 12);

    paintTop(*painter, card, index);

    const QFont nameFont = sized(option.font, 14, true);
    painter->setFont(nameFont);
    painter->setPen(theme::textOnDark);
    const QRect name = nameRect(card, nameFont);
    painter->save();
    painter->setClipRect(name, Qt::IntersectClip);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
    painter->restore();

    paintChips(*painter, card, option.font, index);

    const QString description = index.data(ScriptCardsModel::DescriptionRole).toString();
    const QFont small = sized(option.font, 12);
    const int descriptionTop = name.bottom() + 1 + gap + chipHeight + gap;
    const int lines = QFontMetrics(small).lineSpacing();
    const int free = bottomRow(card).top() - gap - descriptionTop;
    if (!description.isEmpty() && free >= lines) {
        // At most two lines, fewer when the card has no room for them.
        const QRect box(card.left() + cardMargin, descriptionTop, name.width(), std::min(free, 2 * lines));
        painter->save();
        painter->setFont(small);
        painter->setPen(theme::hintOnDark);
        painter->setClipRect(box, Qt::IntersectClip);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description);
        painter->restore();
    }

    paintBottom(*painter, card, option.font, index);
    painter->restore();
}

void ScriptCardDelegate::paintTop(QPainter &painter, const QRect &card, const QModelIndex &index) const
{
    const bool own = index.data(ScriptCardsModel::OwnRole).toBool();
    const QRect tile(card.left() + cardMargin, card.top() + cardMargin, tileSize, tileSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(own ? theme::ownScript : theme::messageGreen);
    painter.drawRoundedRect(tile, 10, 10);
    painter.setPen(theme::textOnDark);
    painter.setFont(sized(painter.font(), 16, true));
    painter.drawText(tile, Qt::AlignCenter, own ? QStringLiteral("</>") : QStringLiteral("◎"));

    const auto sharing = ScriptCardRow::Sharing(index.data(ScriptCardsModel::SharingRole).toInt());
    if (sharing != ScriptCardRow::Sharing::None) {
        const QRectF badge(tile.right() - badgeSize + 5, tile.bottom() - badgeSize + 5, badgeSize, badgeSize);
        const bool hidden = sharing == ScriptCardRow::Sharing::HiddenCode;
        painter.setPen(Qt::NoPen);
        painter.setBrush(hidden ? theme::messageOrange : theme::messageGreen);
        painter.drawEllipse(badge);
        if (hidden) {
            paintGlyph(painter, Glyph::EyeOff, badge.adjusted(3, 3, -3, -3), theme::textOnDark);
        } else {
            painter.setPen(theme::textOnDark);
            painter.setFont(sized(painter.font(), 10, true));
            painter.drawText(badge, Qt::AlignCenter, QStringLiteral("⧉"));
        }
    }

    const bool canView = index.data(ScriptCardsModel::CanViewRole).toBool();
    paintGlyph(painter, canView ? Glyph::Eye : Glyph::EyeOff,
               QRectF(partRect(ViewButton, card)).adjusted(5, 5, -5, -5), theme::textOnDark);
    const bool canAdd = index.data(ScriptCardsModel::CanAddRole).toBool();
    painter.setFont(sized(painter.font(), 18, true));
    painter.setPen(canAdd ? theme::textOnDark : theme::hintOnDark);
    painter.drawText(partRect(AddButton, card), Qt::AlignCenter,
                     canAdd ? QStringLiteral("+") : QStringLiteral("⊘"));
    if (own) {
        painter.setPen(theme::textOnDark);
        painter.setFont(sized(painter.font(), 14));
        painter.drawText(partRect(DeleteButton, card), Qt::AlignCenter, QStringLiteral("✕"));
    }
}

void ScriptCardDelegate::paintChips(QPainter &painter, const QRect &card, const QFont &base,
                                    const QModelIndex &index) const
{
    const QFont chipFont = sized(base, 11, true);
    painter.setFont(chipFont);
    const QFontMetrics metrics(chipFont);
    const int top = nameRect(card, sized(base, 14, true)).bottom() + 1 + gap;
    const QString cells =
        QString::number(index.data(ScriptCardsModel::CellCountRole).toInt()) + QStringLiteral(" cells");
    QRect chip(card.left() + cardMargin, top, metrics.horizontalAdvance(cells) + 16, chipHeight);
    paintChip(painter, chip, cells, theme::blue);
    const auto sharing = ScriptCardRow::Sharing(index.data(ScriptCardsModel::SharingRole).toInt());
    if (sharing == ScriptCardRow::Sharing::None)
        return;
    const bool hidden = sharing == ScriptCardRow::Sharing::HiddenCode;
    const QString label = hidden ? QStringLiteral("HIDDEN") : QStringLiteral("FORK & EDIT");
    chip = QRect(chip.right() + 1 + 6, top, metrics.horizontalAdvance(label) + 16, chipHeight);
    paintChip(painter, chip, label, hidden ? theme::messageOrange : theme::messageGreen);
}

void ScriptCardDelegate::paintBottom(QPainter &painter, const QRect &card, const QFont &base,
                                     const QModelIndex &index) const
{
    const QRect bottom = bottomRow(card);
    const QRect like = partRect(LikeCounter, card);
    const QFont small = sized(base, 12);
    const QFontMetrics metrics(small);
    const QString created = index.data(ScriptCardsModel::CreatedRole).toString();
    painter.setFont(small);
    if (index.data(ScriptCardsModel::OwnRole).toBool()) {
        painter.setPen(theme::hintOnDark);
        painter.drawText(QRect(bottom.left(), bottom.top(), like.left() - bottom.left(), bottom.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Created: ") + created);
    } else {
        const int state = index.data(ScriptCardsModel::OwnerStateRole).toInt();
        const QRectF avatar(bottom.left(), bottom.center().y() - avatarSize / 2.0, avatarSize, avatarSize);
        const int textLeft = int(avatar.right()) + 6;
        const QRect text(textLeft, bottom.top(), like.left() - 4 - textLeft, bottom.height());
        QString first;
        QString second;
        if (state == 0) {
            painter.setPen(QPen(theme::hintOnDark, 2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(avatar.adjusted(8, 8, -8, -8), 90 * 16, 270 * 16);
            first = QStringLiteral("Loading... • ") + created;
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::avatarOnDark);
            painter.drawEllipse(avatar);
            painter.setPen(theme::textOnDark);
            painter.drawText(avatar, Qt::AlignCenter,
                             index.data(ScriptCardsModel::OwnerLetterRole).toString());
            first = state == 1 ? index.data(ScriptCardsModel::OwnerNameRole).toString()
                               : QStringLiteral("Unknown user");
            second = state == 1 ? index.data(ScriptCardsModel::OwnerEmailRole).toString() : created;
        }
        painter.setPen(theme::textOnDark);
        if (second.isEmpty()) {
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(first, Qt::ElideRight, text.width()));
        } else {
            const QRect upper(text.left(), text.top(), text.width(), text.height() / 2);
            const QRect lower(text.left(), upper.bottom() + 1, text.width(), text.height() - upper.height());
            painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(first, Qt::ElideRight, text.width()));
            const QFont smaller = sized(base, 10);
            painter.setFont(smaller);
            painter.setPen(theme::hintOnDark);
            painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(smaller).elidedText(second, Qt::ElideRight, text.width()));
            painter.setFont(small);
        }
    }

    const bool liked = index.data(ScriptCardsModel::LikedRole).toBool();
    painter.setPen(liked ? theme::messageRed : theme::hintOnDark);
    painter.drawText(like, Qt::AlignRight | Qt::AlignVCenter,
                     (liked ? QStringLiteral("♥ ") : QStringLiteral("♡ ")) +
                         QString::number(index.data(ScriptCardsModel::LikesRole).toLongLong()));
    painter.setPen(theme::hintOnDark);
    painter.drawText(usageRect(card), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("▶ ") +
                         QString::number(index.data(ScriptCardsModel::UsageRole).toLongLong()));
}

QSize ScriptCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return m_cardSize;
}

int ScriptCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                               const QPoint &point) const
{
    const QRect card(option.rect.topLeft(), m_cardSize);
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
