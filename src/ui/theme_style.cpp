#include "ui/theme_style.h"

namespace hl::theme {

QString css(const QColor &colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString styleSheet(QString sheet, std::initializer_list<QColor> colours)
{
    // QString::arg fills the lowest number left, so each colour in turn takes its own number.
    for (const QColor &colour : colours)
        sheet = sheet.arg(css(colour));
    return sheet;
}

} // namespace hl::theme
