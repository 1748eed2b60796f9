/*
 * Draws the given text in 22-pixel type, centred on a transparent 32 by 32 pixmap in the theme's
 * secondary text colour, and returns it as an icon.
 */
#include "features/spaces/views/text_icon.h"

#include "ui/theme_colors.h"

#include <QPainter>
#include <QPixmap>

namespace hl {

QIcon textIcon(const QString &character)
{
    QPixmap picture(32, 32);
    // A new pixmap's pixels are uninitialised, so without this fill the glyph could stand on
    // leftover content.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(theme::secondaryText);
    painter.drawText(picture.rect(), Qt::AlignCenter, character);
    return QIcon(picture);
}

} // namespace hl
