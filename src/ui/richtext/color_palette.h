#pragma once

#include <QColor>
#include <QString>

namespace hl::richtext {

// How a colour is stored in a note: "#" and its red, green and blue bytes in lower-case hexadecimal
// (its 32-bit ARGB value as eight digits, without the alpha pair).
QString storedColorValue(const QColor &color);

} // namespace hl::richtext
