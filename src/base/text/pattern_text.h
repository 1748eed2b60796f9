#pragma once

#include <QString>
#include <QStringList>

namespace hl::pattern_text {

// Text rules as the web's regular expressions define them (what \s matches): white space is the Unicode
// space separators, the line terminators, tab, vertical tab, form feed and the byte order mark, judged
// per UTF-16 unit (no U+0085; a surrogate is never white space). Searches and text measures that must
// match what the web's scripts would compute use these.

bool isWhiteSpace(QChar c);
// Without leading and trailing white space.
QString trimmed(const QString &text);
// Without any white space.
QString withoutWhiteSpace(const QString &text);
// Split at every run of white space; white space at either end gives an empty piece there, and an
// empty text gives one empty piece.
QStringList splitAtWhiteSpace(const QString &text);
// Locale-independent Unicode lower case.
QString lowered(const QString &text);

} // namespace hl::pattern_text
