#pragma once

#include <QString>

namespace hl::document {

// Text that Markdown shows as it is: every character that could start markup is backslash-escaped.
QString escapeMarkdownText(const QString &text);
// Escapes what would turn the start of a block's content into a heading, list item or quote.
QString escapeBlockStart(const QString &content);
// A code span holding `code` verbatim, fenced by more backticks than any run inside it.
QString markdownCodeSpan(const QString &code);
// A link destination, in angle brackets when blanks or brackets would cut it short.
QString markdownDestination(const QString &target);
// The longest run of `c` in `text`.
qsizetype longestRun(const QString &text, QChar c);

} // namespace hl::document
