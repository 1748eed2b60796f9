#include "features/automation/views/template_card_delegate.h"

#include "features/automation/views/template_cards_model.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr int templateMargin = 12;
constexpr int templateTile = 40;
constexpr int templateButton = 28;
constexpr int badgeHeight = 20;
constexpr int footerHeight = 32;
constexpr int footerAvatar = 28;
constexpr int templateCounter = 52;

QFont pixelFont(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect footerRow(const QRect &card)
{
    return QRect(card.left() + templateMargin, card.bottom() - templateMargin - footerHeight + 1,
                 card.width() - 2 * templateMargin, footerHeight);
}

QRect usageBox(const QRect &card)
{
    const QRect footer = footerRow(card);
    return QRect(footer.right() - templateCounter + 1, footer.top(), templateCounter, footer.height());
}

int paintBadge(QPainter &painter, int left, int top, const QString &text, const QColor &colour)
{
    const QFontMetrics metrics(painter.font());
    const QRect box(left, top, metrics.horizontalAdvance(text) + 16, badgeHeight);
    QColor fill = colour;
    fill.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colour.lighter(130));
    painter.drawText(box, Qt::AlignCenter, text);
    return box.right() + 1 + 6;
}

} // namespace

QRect TemplateCardDelegate::partRect(Part part, const QRect &card)
{
    const int top = card.top() + templateMargin;
    const int right = card.right() - templateMargin + 1;
    switch (part) {
    case DeleteButton:
        return QRect(right - templateButton, top, templateButton, templateButton);
    case LoadButton:
        return QRect(right - 2 * templateButton - 4, top, templateButton, templateButton);
    case LikeCounter:
        return usageBox(card).translated(-templateCounter - 4, 0);
    }
    return {};
}

void TemplateCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect card(option.rect.topLeft(), m_cardSize);
    const bool own = index.data(TemplateCardsModel::OwnRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush((option.state & QStyle::State_MouseOver) ? theme::darkCard.lighter(115)
                                                               : theme::darkCard);
    painter->drawRoundedRect(card, 12, 12);

    const QRect tile(card.left() + templateMargin, card.top() + templateMargin, templateTile, templateTile);
    painter->setBrush(own ? theme::ownScript : theme::messageGreen);
    painter->drawRoundedRect(tile, 10, 10);
    painter->setPen(theme::textOnDark);
    painter->setFont(pixelFont(option.font, 15, true));
    painter->drawText(tile, Qt::AlignCenter, own ? QStringLiteral("</>") : QStringLiteral("◎"));
    painter->setFont(pixelFont(option.font, 18, true));
    painter->drawText(partRect(LoadButton, card), Qt::AlignCenter, QStringLiteral("+"));
    if (own) {
        painter->setFont(pixelFont(option.font, 14));
        painter->drawText(partRect(DeleteButton, card), Qt::AlignCenter, QStringLiteral("✕"));
    }

    const QFont nameFont = pixelFont(option.font, 14, true);
    const int nameTop = tile.bottom() + 1 + 8;
    const QRect name(card.left() + templateMargin, nameTop, card.width() - 2 * templateMargin,
                     QFontMetrics(nameFont).lineSpacing() * 2);
    painter->save();
    painter->setFont(nameFont);
    painter->setClipRect(name, Qt::IntersectClip);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data().toString());
    painter->restore();

    painter->setFont(pixelFont(option.font, 11, true));
    const int badgesTop = name.bottom() + 1 + 6;
    int left = paintBadge(*painter, name.left(), badgesTop,
                          QString::number(index.data(TemplateCardsModel::NodeCountRole).toInt()) +
                              QStringLiteral(" nodes"),
                          theme::blue);
    const bool isPublic = index.data(TemplateCardsModel::PublicRole).toBool();
    paintBadge(*painter, left, badgesTop, isPublic ? QStringLiteral("Public") : QStringLiteral("Private"),
               isPublic ? theme::messageGreen : theme::messageOrange);

    const QString description = index.data(TemplateCardsModel::DescriptionRole).toString();
    const QFont small = pixelFont(option.font, 12);
    const QRect line(name.left(), badgesTop + badgeHeight + 6, name.width(),
                     QFontMetrics(small).lineSpacing());
    if (!description.isEmpty() && line.bottom() < footerRow(card).top()) {
        painter->setFont(small);
        painter->setPen(theme::hintOnDark);
        painter->drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(description.simplified(), Qt::ElideRight, line.width()));
    }
    paintFooter(*painter, card, option.font, index);
    painter->restore();
}

void TemplateCardDelegate::paintFooter(QPainter &painter, const QRect &card, const QFont &base,
                                       const QModelIndex &index) const
{
    const QRect footer = footerRow(card);
    const QRect like = partRect(LikeCounter, card);
    const QFont small = pixelFont(base, 12);
    const QFontMetrics metrics(small);
    const QString created = index.data(TemplateCardsModel::CreatedRole).toString();
    painter.setFont(small);
    if (index.data(TemplateCardsModel::OwnRole).toBool()) {
        painter.setPen(theme::hintOnDark);
        painter.drawText(QRect(footer.left(), footer.top(), like.left() - footer.left(), footer.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Created: ") + created);
    } else {
        const int state = index.data(TemplateCardsModel::OwnerStateRole).toInt();
        const QRectF avatar(footer.left(), footer.center().y() - footerAvatar / 2.0, footerAvatar,
                            footerAvatar);
        const int textLeft = int(avatar.right()) + 6;
        const QRect text(textLeft, footer.top(), like.left() - 4 - textLeft, footer.height());
        QString first;
        QString second;
        if (state == 0) {
            painter.setPen(QPen(theme::hintOnDark, 2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(avatar.adjusted(7, 7, -7, -7), 90 * 16, 270 * 16);
            first = QStringLiteral("Loading... • ") + created;
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::avatarOnDark);
            painter.drawEllipse(avatar);
            painter.setPen(theme::textOnDark);
            painter.drawText(avatar, Qt::AlignCenter,
                             index.data(TemplateCardsModel::OwnerLetterRole).toString());
            first = state == 1 ? index.data(TemplateCardsModel::OwnerNameRole).toString()
                               : QStringLiteral("Unknown user");
            second = state == 1 ? index.data(TemplateCardsModel::OwnerEmailRole).toString() : created;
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
            const QFont smaller = pixelFont(base, 10);
            painter.setFont(smaller);
            painter.setPen(theme::hintOnDark);
            painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(smaller).elidedText(second, Qt::ElideRight, text.width()));
            painter.setFont(small);
        }
    }
    const bool liked = index.data(TemplateCardsModel::LikedRole).toBool();
    painter.setPen(liked ? theme::messageRed : theme::hintOnDark);
    painter.drawText(like, Qt::AlignRight | Qt::AlignVCenter,
                     (liked ? QStringLiteral("♥ ") : QStringLiteral("♡ ")) +
                         QString::number(index.data(TemplateCardsModel::LikesRole).toLongLong()));
    painter.setPen(theme::hintOnDark);
    painter.drawText(usageBox(card), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("▶ ") +
                         QString::number(index.data(TemplateCardsModel::UsageRole).toLongLong()));
}

QSize TemplateCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    return m_cardSize;
}

int TemplateCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                 const QPoint &point) const
{
    const QRect card(option.rect.topLeft(), m_cardSize);
    if (partRect(LoadButton, card).contains(point))
        return LoadButton;
    if (index.data(TemplateCardsModel::OwnRole).toBool() && partRect(DeleteButton, card).contains(point))
        return DeleteButton;
    if (partRect(LikeCounter, card).contains(point))
        return LikeCounter;
    return wholeRow;
}

} // namespace hl
