#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace hl::richtext {

// The sixteen colours the selection toolbar offers, in the order shown: the primary colours of the
// Material palette from red to deep orange, then black.
QList<QColor> noteColorPalette();

// How a colour is stored in a note: "#" and its red, green and blue bytes in lower-case hexadecimal
// (its 32-bit ARGB value as eight digits, without the alpha pair).
QString storedColorValue(const QColor &color);

} // namespace hl::richtext
