#pragma once

#include <QString>

namespace hl::document {

// The title a save gives a note: its plain text up to the first line break, without the embeds'
// U+FFFC characters and without white space at either end; "Untitled" when nothing is left.
QString titleFromPlainText(const QString &plainText);

} // namespace hl::document
