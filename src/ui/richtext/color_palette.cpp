/*
 * Turns a colour into its stored text.
 */
#include "ui/richtext/color_palette.h"

namespace hl::richtext {

QString storedColorValue(const QColor &color)
{
    // Without the padding, an alpha below 16 would make mid(2) cut into the red digits.
    return u'#' + QString::number(color.rgba(), 16).rightJustified(8, u'0').mid(2);
}

} // namespace hl::richtext
