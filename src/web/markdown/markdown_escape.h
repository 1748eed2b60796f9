#pragma once

#include <QString>

namespace hl::web {

// Backslash-escapes the parts of a page's text that Markdown would otherwise read as syntax (a
// leading "#", "1. ", "> ", bullets, emphasis runs, brackets, inline HTML), leaving plain prose as
// it is.
QString escapeMarkdownText(const QString &text);

} // namespace hl::web
