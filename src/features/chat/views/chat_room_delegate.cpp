/*
 * Draws the rows of the room list and tells which part of a row a point hits. What a row looks
 * like depends on its kind, read from the model through KindRole: it sets the leading mark, the
 * height and whether there is an options button. Painting and hit testing take their geometry from
 * the same static functions, so a change there moves the drawn button and its clickable area
 * together.
 */
#include "features/chat/views/chat_room_delegate.h"

#include "features/ai/views/chat_icon.h"
#include "features/chat/views/chat_room_list_model.h"
#include "ui/theme_colors.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOptionButton>

namespace hl {

namespace {

constexpr int roomLeftMargin = 12;
constexpr int roomRightMargin = 8;
constexpr int roomGap = 8;
constexpr int roomIconSize = 14;
constexpr int roomButtonSize = 24;
// A cap on the drawn text only; titleRect() may be wider.
constexpr int roomTitleWidth = 150;
constexpr int savedRoomHeight = 30;
constexpr int recentRoomHeight = 36;

// An icon drawn once per colour, size and pixel ratio: drawing its vectors for every row of every
// repaint would be most of the repaint.
QPixmap roomIcon(ChatIcon icon, const QColor &colour, int size, qreal ratio)
{
    // Lives as long as the program and gains one entry for each new combination, so it suits a
    // small, fixed set of colours and sizes.
    static QHash<QString, QPixmap> drawn;
    // The colour's name includes alpha, so that two shades differing only in opacity don't share a
    // picture.
    const QString key = QString::number(int(icon)) + u'/' + colour.name(QColor::HexArgb) + u'/' +
                        QString::number(size) + u'@' + QString::number(ratio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QPixmap picture = chatIcon(icon, colour).pixmap(QSize(size, size), ratio);
    drawn.insert(key, picture);
    return picture;
}

ChatRoomRow::Kind roomKindOf(const QModelIndex &index)
{
    return ChatRoomRow::Kind(index.data(ChatRoomListModel::KindRole).toInt());
}

// An option may come without a widget, in which case the application's style stands in.
const QStyle *roomStyleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

// A check box is as wide as the style makes it, so the title's start can differ between picking
// rooms and the normal list.
int roomLeadingWidth(const QStyleOptionViewItem &option, ChatRoomRow::Kind kind)
{
    if (kind != ChatRoomRow::Kind::Selectable)
        return roomIconSize;
    return roomStyleOf(option)->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
}

} // namespace

// For a recent room in a row from x = 0 to 239 the title starts at 12 + 14 + 8 = 34. The options
// button starts at 208, so the title ends at 200 and is 167 pixels wide. A saved room has no
// button and its title runs on to 231. In a row too narrow for a title the width is 0, not
// negative.
QRect ChatRoomDelegate::titleRect(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QRect row = option.rect;
    const int left = row.left() + roomLeftMargin + roomLeadingWidth(option, roomKindOf(index)) + roomGap;
    int right = row.right() - roomRightMargin;
    if (roomKindOf(index) == ChatRoomRow::Kind::Recent)
        right = optionsButtonRect(row).left() - roomGap;
    return QRect(left, row.top(), std::max(0, right - left + 1), row.height());
}

QFont ChatRoomDelegate::titleFont(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QFont font = option.font;
    if (index.data(ChatRoomListModel::TickedRole).toBool())
        font.setWeight(QFont::DemiBold);
    return font;
}

// QRect's right edge is its last pixel, hence the + 1. In a 240 by 36 row at the origin the button
// covers x 208 to 231 and y 6 to 29, which leaves 8 pixels at the end and 6 above and below.
QRect ChatRoomDelegate::optionsButtonRect(const QRect &row)
{
    return QRect(row.right() - roomRightMargin - roomButtonSize + 1,
                 row.center().y() - roomButtonSize / 2 + 1, roomButtonSize, roomButtonSize);
}

void ChatRoomDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const ChatRoomRow::Kind kind = roomKindOf(index);
    const bool ticked =
        kind == ChatRoomRow::Kind::Selectable && index.data(ChatRoomListModel::TickedRole).toBool();
    // Painted first, as the mark, title and button go on top of it.
    paintRowBackground(painter, option, ticked, theme::rowChosenOnDark, theme::rowHoverOnDark, 6);
    painter->save();
    const QRect row = option.rect;
    const int width = roomLeadingWidth(option, kind);
    const QRect leading(row.left() + roomLeftMargin, row.center().y() - width / 2, width, width);
    if (kind == ChatRoomRow::Kind::Selectable) {
        // Only the picture of a check box, drawn by the style; the tick itself comes from the
        // model.
        QStyleOptionButton box;
        box.rect = leading;
        box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        roomStyleOf(option)->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    } else {
        // The pixmap is made for the ratio of the device painted on, so it stays sharp on a scaled
        // display.
        const qreal ratio = painter->device()->devicePixelRatioF();
        painter->drawPixmap(leading.topLeft(),
                            kind == ChatRoomRow::Kind::Saved
                                ? roomIcon(ChatIcon::Star, theme::starred, roomIconSize, ratio)
                                : roomIcon(ChatIcon::Chat, theme::textOnDark, roomIconSize, ratio));
    }
    const QFont font = titleFont(option, index);
    const QRect title = titleRect(option, index);
    painter->setFont(font);
    painter->setPen(ticked ? theme::rowChosenTextOnDark : theme::textOnDark);
    // The text is cut at 150 pixels or at the title's width, whichever is less: in the 167-pixel
    // title above the limit is 150.
    const QString text = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                       std::min(roomTitleWidth, title.width()));
    painter->drawText(title, Qt::AlignVCenter | Qt::AlignLeft, text);
    if (kind == ChatRoomRow::Kind::Recent) {
        const QRect button = optionsButtonRect(row);
        // The icon is 24 - 8 = 16 pixels in size, so an inset of 4 on each side centres it in the
        // button.
        painter->drawPixmap(button.adjusted(4, 4, -4, -4).topLeft(),
                            roomIcon(ChatIcon::More, theme::textOnDark, roomButtonSize - 8,
                                     painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}

// Saved rooms are 30 pixels high; recent ones and those with a check box are 36.
QSize ChatRoomDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(),
                 roomKindOf(index) == ChatRoomRow::Kind::Saved ? savedRoomHeight : recentRoomHeight);
}

// The whole 24-pixel square counts as the button, not just the 16-pixel icon in it. For the other
// kinds that spot is part of the row.
int ChatRoomDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                             const QPoint &point) const
{
    if (roomKindOf(index) == ChatRoomRow::Kind::Recent && optionsButtonRect(option.rect).contains(point))
        return optionsButton;
    return wholeRow;
}

} // namespace hl

#include "moc_chat_room_delegate.cpp"
