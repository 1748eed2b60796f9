#pragma once

#include "ui/theme_colors.h"

#include <QColor>
#include <QString>

#include <initializer_list>

// Style sheets built from the theme's colours (ui/theme_colors.h), so no page spells a colour itself.
namespace hl::theme {

// The colour as a style sheet writes it: #rrggbb, or #aarrggbb when it lets what is behind show.
QString css(const QColor &colour);

// The sheet with %1, %2, ... standing for the colours in that order; a number may appear more than
// once. Sizes and other arguments go in afterwards with QString::arg, numbered after the colours.
QString styleSheet(QString sheet, std::initializer_list<QColor> colours);

} // namespace hl::theme
