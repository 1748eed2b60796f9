#pragma once

#include <QString>

namespace hl::document {

// The title a save gives a note: its plain text up to the first line break, without white space at
// either end; "Untitled" when nothing is left. Embeds stand as U+FFFC and so stay in the title.
QString titleFromPlainText(const QString &plainText);

} // namespace hl::document
