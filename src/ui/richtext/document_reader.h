#pragma once

#include <QString>

class QTextDocument;

namespace hl::richtext {

// The plain text a QTextDocument holds: one character per position, every embed U+FFFC, every line ending with "\n".
QString plainText(const QTextDocument &source);

} // namespace hl::richtext
