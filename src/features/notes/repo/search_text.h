#pragma once

#include <QString>
#include <QStringList>

namespace hl::search_text {

// Text rules of the note search, as the web's regular expressions define them: white space is the
// Unicode space separators, the line terminators, tab, vertical tab, form feed and the byte order mark.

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

} // namespace hl::search_text
