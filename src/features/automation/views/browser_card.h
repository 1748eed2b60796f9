#pragma once

#include <QFont>
#include <QImage>
#include <QModelIndex>
#include <QRect>
#include <QString>

class QPainter;

namespace hl {

// What the cards of the template browser and of the saved-scripts panel share: a dark rounded card
// with a coloured tile at its top left and round buttons at its top right, a bold name of up to two
// lines under the tile, pill badges, and a footer with the creation time (own items) or the owner, then
// the like and use counters at the right.
namespace browser_card {

inline constexpr int margin = 12;
inline constexpr int buttonSize = 28;
inline constexpr int badgeHeight = 20;

// The sizes that differ between the two kinds of card.
struct Look
{
    int tileSize;
    int footerHeight;
    int avatarSize;
};

// What the footer shows, read from a cards model with the roles every browser card has.
struct Footer
{
    bool own = false;
    QString created;
    // 0 while the owner's profile loads, 1 once it is there, anything else when it failed.
    int ownerState = 0;
    QString ownerLetter;
    // Drawn instead of the letter once there.
    QImage ownerPicture;
    QString ownerName;
    QString ownerEmail;
    bool liked = false;
    qint64 likes = 0;
    qint64 usage = 0;

    static Footer of(const QModelIndex &index);
};

QFont pixelFont(const QFont &base, int pixels, bool bold = false);

// The card's rounded background, lighter under the pointer.
void paintFrame(QPainter &painter, const QRect &card, bool hovered);
QRect tileRect(const QRect &card, const Look &look);
// The tile in the colour of an own or another's item, with its mark in `font`.
void paintTile(QPainter &painter, const QRect &tile, bool own, const QFont &font);
// The button `slot` places from the right of the top row (0 is the rightmost).
QRect buttonRect(const QRect &card, int slot);
QRect nameRect(const QRect &card, const Look &look, const QFont &font);
void paintName(QPainter &painter, const QRect &name, const QFont &font, const QString &text);
// A pill badge at (left, top) in the painter's font; returns where the next badge starts.
int paintBadge(QPainter &painter, int left, int top, const QString &text, const QColor &colour);

QRect footerRect(const QRect &card, const Look &look);
QRect likeRect(const QRect &card, const Look &look);
QRect usageRect(const QRect &card, const Look &look);
void paintFooter(QPainter &painter, const QRect &card, const Look &look, const QFont &base,
                 const Footer &footer);

} // namespace browser_card

} // namespace hl
