#pragma once

#include <QString>

namespace hl {

// What a reader sees of a Markdown text, without its marks: emphasis, link targets, heading hashes and
// list bullets dropped; paragraphs, headings and list items one per line.
QString markdownPlainText(const QString &markdown);

} // namespace hl
