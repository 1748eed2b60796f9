/*
 * Draws each row of a results list as a rounded card and tells the view how tall that row must be.
 * Painting and measuring take the blocks below the title from one helper and wrap them at one
 * width, so the height reserved for a row matches what is drawn in it. Nothing is kept between
 * calls: the fold state and the texts are read from the model's roles each time.
 */
#include "features/automation/views/script_result_card.h"

#include "features/automation/views/script_result_cards_model.h"
#include "ui/theme_colors.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace hl {

namespace {

constexpr int sideMargin = 16;
constexpr int verticalMargin = 8;
constexpr int padding = 16;
constexpr int titleHeight = 48;
constexpr int sectionGap = 8;
// Measuring and drawing must pass the same flags, or the heights drift apart. Breaking anywhere
// lets a long path without spaces wrap instead of running out of the card.
constexpr int textFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

struct Section
{
    QString title;
    QColor colour;
    QString text;
};

QList<Section> sectionsOf(const QModelIndex &index)
{
    if (!index.data(ScriptResultCardsModel::ExpandedRole).toBool())
        return {};
    QList<Section> sections;
    const QString output = index.data(ScriptResultCardsModel::OutputRole).toString();
    const QString error = index.data(ScriptResultCardsModel::ErrorRole).toString();
    if (!output.isEmpty())
        sections.append({QStringLiteral("Output"), theme::messageGreen, output});
    if (!error.isEmpty())
        sections.append({QStringLiteral("Error"), theme::messageRed, error});
    return sections;
}

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// The width the text of a card wraps at in a view `width` wide.
int textWidth(int width)
{
    // A view 400 wide gives 400 - 32 - 32 = 336. The floor of 40 keeps the wrap width positive in
    // a very narrow view.
    return std::max(40, width - 2 * sideMargin - 2 * padding);
}

// Prefers the viewport to the row's rectangle, which need not be set yet when a size hint is asked
// for.
int viewWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

void ScriptResultCard::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The view may paint other rows with this painter, so its font, pen and hints are restored at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(sideMargin, verticalMargin, -sideMargin, -verticalMargin);
    QPainterPath shape;
    shape.addRoundedRect(card, 8, 8);
    painter->fillPath(shape, theme::resultCard);

    const bool expanded = index.data(ScriptResultCardsModel::ExpandedRole).toBool();
    // Leaves 24 pixels on the right for the fold arrow, so a long name is elided before reaching
    // it.
    const QRect title(card.left() + padding, card.top(), card.width() - 2 * padding - 24, titleHeight);
    painter->setFont(boldOf(option.font));
    painter->setPen(theme::textOnDark);
    painter->drawText(
        title, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(index.data(ScriptResultCardsModel::ScriptNameRole).toString(),
                                          Qt::ElideRight, title.width()));
    painter->setPen(theme::iconOnDark);
    painter->drawText(QRect(card.right() - padding - 24, card.top(), 24, titleHeight), Qt::AlignCenter,
                      expanded ? QStringLiteral("▾") : QStringLiteral("▸"));

    int y = card.top() + titleHeight;
    const int width = textWidth(viewWidth(option));
    for (const Section &section : sectionsOf(index)) {
        painter->setFont(boldOf(option.font));
        painter->setPen(section.colour);
        const int headHeight = painter->fontMetrics().height();
        painter->drawText(QRect(card.left() + padding, y, width, headHeight), Qt::AlignLeft, section.title);
        y += headHeight + 4;
        painter->setFont(option.font);
        painter->setPen(theme::secondaryTextOnDark);
        const QRect text =
            painter->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), textFlags, section.text);
        painter->drawText(QRect(card.left() + padding, y, width, text.height()), textFlags, section.text);
        y += text.height() + sectionGap;
    }
    painter->restore();
}

QSize ScriptResultCard::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int height = 2 * verticalMargin + titleHeight;
    const QList<Section> sections = sectionsOf(index);
    if (!sections.isEmpty()) {
        const QFontMetrics plain(option.font);
        const QFontMetrics bold(boldOf(option.font));
        const int width = textWidth(viewWidth(option));
        for (const Section &section : sections)
            height += bold.height() + 4 +
                      plain.boundingRect(QRect(0, 0, width, 1 << 20), textFlags, section.text).height() +
                      sectionGap;
        // The last section's gap is replaced by the bottom padding. With a bold line of 16 and a
        // text of 32: 64 + (16 + 4 + 32 + 8) + 8 = 132.
        height += padding - sectionGap;
    }
    return {viewWidth(option), height};
}

} // namespace hl

#include "moc_script_result_card.cpp"
