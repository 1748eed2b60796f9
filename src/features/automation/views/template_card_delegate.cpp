/*
 * Draws a template card from its model roles and tells which part of it lies under a point.
 * paint() and partAt() both take their rectangles from partRect(), so a button is clickable
 * exactly where it is drawn, and both leave out the delete button on templates the viewer doesn't
 * own. The part numbers end up in TemplateBrowserDialog::cardClicked, which picks the action.
 */
#include "features/automation/views/template_card_delegate.h"

#include "features/automation/views/browser_card.h"
#include "features/automation/views/template_cards_model.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

// One set of measures for both drawing and hit testing; separate values would move the like
// counter's click area away from its picture.
constexpr browser_card::Look templateLook{40, 32, 28};

} // namespace

// Delete has slot 0 and load slot 1 on every card, so the load button stays in place when there is
// no delete button. Other values give an empty rectangle, which contains no point.
QRect TemplateCardDelegate::partRect(Part part, const QRect &card)
{
    switch (part) {
    case DeleteButton:
        return browser_card::buttonRect(card, 0);
    case LoadButton:
        return browser_card::buttonRect(card, 1);
    case LikeCounter:
        return browser_card::likeRect(card, templateLook);
    }
    return {};
}

void TemplateCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    using browser_card::pixelFont;
    const QRect card = cardRect(option);
    const bool own = index.data(TemplateCardsModel::OwnRole).toBool();
    // The view's painter is used for other items too, so the font, pen and render hint set here
    // are undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    browser_card::paintFrame(*painter, card, option.state & QStyle::State_MouseOver);
    browser_card::paintTile(*painter, browser_card::tileRect(card, templateLook), own,
                            pixelFont(option.font, 15, true));
    painter->setFont(pixelFont(option.font, 18, true));
    painter->drawText(partRect(LoadButton, card), Qt::AlignCenter, QStringLiteral("+"));
    if (own) {
        painter->setFont(pixelFont(option.font, 14));
        painter->drawText(partRect(DeleteButton, card), Qt::AlignCenter, QStringLiteral("✕"));
    }

    const QFont nameFont = pixelFont(option.font, 14, true);
    const QRect name = browser_card::nameRect(card, templateLook, nameFont);
    browser_card::paintName(*painter, name, nameFont, index.data().toString());

    painter->setFont(pixelFont(option.font, 11, true));
    // QRect::bottom() is the last row inside the rectangle, hence the 1. A name with top 50 and
    // height 20 has bottom 69, so the badges start at 76 and rows 70 to 75 stay free.
    const int badgesTop = name.bottom() + 1 + 6;
    // The returned position is where the second badge starts, so it follows the width of the node
    // count.
    const int left = browser_card::paintBadge(
        *painter, name.left(), badgesTop,
        QString::number(index.data(TemplateCardsModel::NodeCountRole).toInt()) + QStringLiteral(" nodes"),
        theme::blue);
    const bool isPublic = index.data(TemplateCardsModel::PublicRole).toBool();
    browser_card::paintBadge(*painter, left, badgesTop,
                             isPublic ? QStringLiteral("Public") : QStringLiteral("Private"),
                             isPublic ? theme::messageGreen : theme::messageOrange);

    const QString description = index.data(TemplateCardsModel::DescriptionRole).toString();
    const QFont small = pixelFont(option.font, 12);
    const QRect line(name.left(), badgesTop + browser_card::badgeHeight + 6, name.width(),
                     QFontMetrics(small).lineSpacing());
    // A taller name pushes this line down; once it would reach the footer it is dropped rather
    // than painted over it. simplified() turns line breaks into spaces to keep the text on one
    // line.
    if (!description.isEmpty() && line.bottom() < browser_card::footerRect(card, templateLook).top()) {
        painter->setFont(small);
        painter->setPen(theme::hintOnDark);
        painter->drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(description.simplified(), Qt::ElideRight, line.width()));
    }
    browser_card::paintFooter(*painter, card, templateLook, option.font, browser_card::Footer::of(index));
    painter->restore();
}

QString TemplateCardDelegate::partToolTip(const QModelIndex &index, int part) const
{
    Q_UNUSED(index)
    switch (part) {
    case LoadButton:
        return QStringLiteral("Load Template");
    case DeleteButton:
        return QStringLiteral("Delete Template");
    default:
        return {};
    }
}

int TemplateCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                 const QPoint &point) const
{
    const QRect card = cardRect(option);
    if (partRect(LoadButton, card).contains(point))
        return LoadButton;
    // The rectangle exists on every card, so ownership must be tested here; otherwise a click on
    // an empty corner of another user's card would ask for a delete.
    if (index.data(TemplateCardsModel::OwnRole).toBool() && partRect(DeleteButton, card).contains(point))
        return DeleteButton;
    if (partRect(LikeCounter, card).contains(point))
        return LikeCounter;
    return wholeRow;
}

} // namespace hl

#include "moc_template_card_delegate.cpp"
