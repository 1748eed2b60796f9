/*
 * Paints a row in layers: first the style's own background with its selection and hover look, then
 * the icon at the left, the badge at the right and the name between them. The badge is as wide as
 * its text, so it is measured before the name gets what is left.
 */
#include "features/notes/views/editing/searchable_item_delegate.h"

#include "ui/panel_icon.h"

#include <QApplication>
#include <QPainter>

namespace hl {

namespace {

constexpr int rowHeight = 40;
constexpr int iconSize = 20;
constexpr int margin = 10;

QFont badgeFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

} // namespace

void SearchableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() has just filled in the model's text and icon. They are cleared after it,
    // or the style would draw the name a second time beneath ours.
    background.text.clear();
    background.icon = QIcon();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);

    const QString type = index.data(typeRole).toString();
    const QColor colour = kindColour(type, true);
    const QRect box = option.rect;
    // The view uses the same painter for other rows, so the pen, brush, font and render hint set
    // below are undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF iconBox(box.left() + margin, box.center().y() - iconSize / 2.0, iconSize, iconSize);
    paintPanelIcon(*painter, kindIcon(type), iconBox, colour);

    const QFont small = badgeFont(option.font);
    const QString badge = type.toUpper();
    const QFontMetrics badgeMetrics(small);
    // Six pixels of padding on either side of the text.
    const int badgeWidth = badgeMetrics.horizontalAdvance(badge) + 12;
    const QRectF badgeBox(box.right() - margin - badgeWidth, box.center().y() - 9, badgeWidth, 18);
    QColor fill = colour;
    fill.setAlphaF(0.2);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(badgeBox, 4, 4);
    painter->setFont(small);
    painter->drawText(badgeBox, Qt::AlignCenter, badge);

    // The name keeps one margin from the icon and one from the badge. With the icon ending at 30
    // and the badge starting at 250, it starts at 40 and is 200 wide, ending at 240.
    const QRect textBox(int(iconBox.right()) + margin, box.top(),
                        int(badgeBox.left()) - margin - int(iconBox.right()) - margin, box.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textBox.width());
    painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, name);
    painter->restore();
}

QSize SearchableItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

} // namespace hl

#include "moc_searchable_item_delegate.cpp"
